#pragma once
// A game context on temp folders with the scene the screens live in: a canvas,
// the view manager under it (its five layer nodes made by the manager), the
// asset service and the task host; view templates are written to the temp
// asset folder. Stepped at 1/60 s.

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/game_test.h"
#include "ui/framework/ui_manager.h"
#include "ui/framework/view_components.h"

namespace uitest {

inline constexpr float kStep = 1.0f / 60.0f;

// Views with each way of coming and going, for the framework's own tests.
class ScaleView : public tempolane::ViewOf<ScaleView> {
  public:
    static constexpr const char* ViewName() { return "ScaleView"; }
};
class FadeView : public tempolane::ViewOf<FadeView> {
  public:
    static constexpr const char* ViewName() { return "FadeView"; }
};
class ClipView : public tempolane::ViewOf<ClipView> {
  public:
    static constexpr const char* ViewName() { return "ClipView"; }
};
class MissingView : public tempolane::ViewOf<MissingView> {
  public:
    static constexpr const char* ViewName() { return "MissingView"; }
};

class UiTest : public testsupport::GameTest {
  protected:
    UiTest() { Restart(); }

    void Started() override {
        tempolane::RegisterViewComponents(engine().components());
        engine().components().Register<ScaleView>("ScaleView");
        engine().components().Register<FadeView>("FadeView");
        engine().components().Register<ClipView>("ClipView");
        root_ = engine().scene().CreateObject("UIRoot");
        root_->AddComponent<engine::Canvas>();
        auto* managerObject = engine().scene().CreateObject("UIManager", root_);
        auto* rect = managerObject->AddComponent<engine::RectTransform>();
        rect->anchorMin = engine::Vec2(0.0f);
        rect->anchorMax = engine::Vec2(1.0f);
        rect->sizeDelta = engine::Vec2(0.0f);
        managerObject->AddComponent<tempolane::UIManager>();
    }

    tempolane::UIManager& ui() { return *tempolane::UIManager::instance(); }

    // A view template with a "ViewNode" child, as the game's screens have.
    void WriteView(const std::string& type, const std::string& layer,
                   const std::string& animationType) {
        assets_.Write("UI/" + type + ".prefab", R"({"name": ")" + type + R"(",
            "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                           {"type": ")" + type + R"(", "layer": ")" +
                                                    layer + R"(", "animationType": ")" +
                                                    animationType + R"("}],
            "children": [{"name": "ViewNode", "components": [{"type": "RectTransform", "size": [400, 300]}]}]})");
    }

    // Runs `seconds` of frames at the fixed step, delivering loads as they finish.
    void Run(float seconds) {
        int frames = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine().assets().WaitIdle();
            engine().Step();
        }
    }

    engine::GameObject* root_ = nullptr;
};

}  // namespace uitest
