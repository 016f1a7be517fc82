#pragma once
// A real engine at a fixed step of 1/60 s with a 720x1280 screen, a root
// canvas and an event system, plus helpers that place boxes and drive the
// touch list, for the UI tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace uitest {

class UiTest : public ::testing::Test {
  public:
    static constexpr float kStep = 1.0f / 60.0f;

  protected:
    explicit UiTest(engine::Vec2 screen = {720.0f, 1280.0f},
                    const std::filesystem::path& assetsDir = "assets");

    void Frames(int n);
    // A box laid out from its parent's lower-left corner (anchors and pivot at 0, 0).
    engine::GameObject* Box(const std::string& name, engine::GameObject* parent,
                            engine::Vec2 position, engine::Vec2 size);
    // The same with an Image that the raycast can hit.
    engine::GameObject* Panel(const std::string& name, engine::GameObject* parent,
                              engine::Vec2 position, engine::Vec2 size);
    engine::Canvas* MakeCanvas(const std::string& name, int sortOrder = 0);

    // One frame for the press, one for each move, one for the release.
    void Tap(engine::Vec2 pixels, int finger = 0);
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps, int finger = 0);
    // Names of the objects hit at a screen position, nearest first.
    std::vector<std::string> HitNames(engine::Vec2 pixels);

    engine::Engine engine_;
    engine::Canvas* canvas_ = nullptr;
    engine::EventSystem* events_ = nullptr;
};

// Writes "object:event" for every pointer event its object receives.
class Recorder : public engine::ComponentOf<Recorder>,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
  public:
    explicit Recorder(std::vector<std::string>* log = nullptr) : log_(log) {}
    void OnPointerDown(engine::PointerEventData&) override { Note("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Note("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Note("click"); }
    void OnBeginDrag(engine::PointerEventData&) override { Note("beginDrag"); }
    void OnDrag(engine::PointerEventData&) override { Note("drag"); }
    void OnEndDrag(engine::PointerEventData&) override { Note("endDrag"); }

  private:
    void Note(const std::string& event) {
        if (log_) log_->push_back(gameObject()->name() + ":" + event);
    }
    std::vector<std::string>* log_;
};

}  // namespace uitest
