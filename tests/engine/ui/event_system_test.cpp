/*
 * Feeds touches into the engine and checks which handlers hear about them, and in what order.
 * Input is queued with Press, Release or Feed and delivered when a frame is stepped; recorders on
 * the objects append lines such as "Panel:down" to a log that is compared whole. Comparing the
 * full list also catches extra, missing or misordered events. The cases cover clicks against
 * drags, bubbling, forwarding, cancelled touches, competing event systems and handlers that throw.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/raycast.h"
#include "ui/ui_fixture.h"

using engine::ExecuteEvents;
using engine::GameObject;
using engine::PointerEventData;
using engine::Vec2;
using Lines = std::vector<std::string>;

namespace {

class EventSystemTest : public uitest::UiTest {
  protected:
    // The panel covers 400 x 400 from the origin, so the touches at {50, 50} and {100, 100} used
    // throughout land on it.
    EventSystemTest() {
        panel = Panel("Panel", nullptr, {0, 0}, {400, 400});
        panel->AddComponent<uitest::Recorder>(&log);
    }
    GameObject* panel;
    Lines log;
};

struct GestureCase {
    float distance;  // pixels the finger travels before release
    Lines expected;
};

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseWithoutADragPastTheThreshold) {
    const GestureCase cases[] = {
        {0.0f, {"Panel:down", "Panel:up", "Panel:click"}},
        {9.0f, {"Panel:down", "Panel:up", "Panel:click"}},
        {30.0f,
         {"Panel:down", "Panel:beginDrag", "Panel:drag", "Panel:drag", "Panel:drag", "Panel:up",
          "Panel:endDrag"}},
    };
    // A travel of 9 pixels still counts as a click, while 30 turns the gesture into a drag. The
    // drag expects three drag events for its three steps, and endDrag after up in place of the
    // click.
    for (const GestureCase& c : cases) {
        log.clear();
        Drag({100, 100}, {100 + c.distance, 100}, 3);
        EXPECT_EQ(log, c.expected) << "distance " << c.distance;
        EXPECT_EQ(events_->pointersDown(), 0u);
    }
}

TEST_F(EventSystemTest, EventsGoToTheFirstHandlerUpTheChain) {
    // The child has an image but no handlers: its events bubble to the panel.
    GameObject* child = Panel("Child", panel, {0, 0}, {100, 100});
    // A separate log shows who handled the tap: once the child has its own recorder, the panel's
    // log has to stay empty.
    std::vector<std::string> childLog;
    Tap({50, 50});
    EXPECT_EQ(log, (Lines{"Panel:down", "Panel:up", "Panel:click"}));

    // Released over another handler: up to the pressed one, and no click.
    GameObject* other = Panel("Other", nullptr, {500, 0}, {100, 100});
    other->AddComponent<uitest::Recorder>(&log);
    log.clear();
    engine_.input().Press(0, {50, 50});
    engine_.Step();
    // The release comes 500 pixels from the press with no move in between, so beginDrag and drag
    // have to be produced in the release frame itself, before up.
    engine_.input().Release(0, {550, 50});
    engine_.Step();
    EXPECT_EQ(log,
              (Lines{"Panel:down", "Panel:beginDrag", "Panel:drag", "Panel:up", "Panel:endDrag"}));

    // A handler of its own stops the bubbling.
    child->AddComponent<uitest::Recorder>(&childLog);
    log.clear();
    Tap({50, 50});
    EXPECT_EQ(childLog, (Lines{"Child:down", "Child:up", "Child:click"}));
    EXPECT_TRUE(log.empty());
}

// A full-screen overlay that hands every click on to what lies beneath it.
class PassThrough : public engine::ComponentOf<PassThrough>, public engine::IPointerClickHandler {
  public:
    // Skipping its own object is essential: executing the click there would call this method again
    // without end. The hits come from the event data, so no second raycast is needed.
    void OnPointerClick(PointerEventData& data) override {
        for (const engine::RaycastResult& hit : data.raycastResults)
            if (hit.object() != gameObject())
                ExecuteEvents::Execute<engine::IPointerClickHandler>(hit.object(), data);
    }
};

TEST_F(EventSystemTest, AHandlerCanPassAClickOnToEveryObjectBeneath) {
    GameObject* buttonObject = Panel("Button", panel, {0, 0}, {100, 100});
    auto* button = buttonObject->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.Connect([&] { ++clicks; });
    GameObject* overlay = Panel("Overlay", nullptr, {0, 0}, {720, 1280});
    overlay->AddComponent<PassThrough>();

    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
    // Only the click is forwarded. Down and up stop at the overlay, which is no child of the
    // panel, so they do not bubble there either.
    EXPECT_EQ(log, (Lines{"Panel:click"})) << "the panel behind the button gets it too";

    // Switched off, directly or by a group above, the button stays silent.
    button->interactable = false;
    Tap({50, 50});
    // Switched back on so that the group on the parent panel is the only thing left that can
    // silence the button.
    button->interactable = true;
    panel->AddComponent<engine::AlphaGroup>()->interactable = false;
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ACancelledOrVanishedTouchEndsWithoutAClick) {
    engine_.input().Press(0, {100, 100});
    engine_.Step();
    // A cancel still sends up, so a handler that reacted to down can reset itself, but no click
    // follows.
    engine_.input().Feed({engine::PointerAction::Cancel, 0, {100, 100}});
    engine_.Step();
    EXPECT_EQ(log, (Lines{"Panel:down", "Panel:up"}));

    // The event system switched off mid-press lets go of its pointers.
    log.clear();
    engine_.input().Press(1, {100, 100});
    engine_.Step();
    // No frame is stepped after this call, so up must be sent from within it.
    events_->SetEnabled(false);
    EXPECT_EQ(log, (Lines{"Panel:down", "Panel:up"}));
    EXPECT_EQ(events_->pointersDown(), 0u);
}

TEST_F(EventSystemTest, CurrentIsTheSceneOneAndASecondStaysIdle) {
    EXPECT_EQ(engine::EventSystem::current(engine_.scene()), events_);
    engine::LogCapture capture;
    auto* second = engine_.scene().CreateObject("Second")->AddComponent<engine::EventSystem>();
    Tap({100, 100});
    EXPECT_EQ(log, (Lines{"Panel:down", "Panel:up", "Panel:click"})) << "delivered once";
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "another event system is current"));

    // Destruction takes effect at the end of the frame, so one frame has to pass before the second
    // system can take over.
    engine::Destroy(events_->gameObject());
    Frames(1);
    EXPECT_EQ(engine::EventSystem::current(engine_.scene()), second);
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::ComponentOf<Thrower>, engine::IPointerDownHandler {
        void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
    };
    // The thrower shares the panel with the recorder. The recorder must still get down, and the
    // press must stay registered so that up and click follow.
    panel->AddComponent<Thrower>();
    engine::LogCapture capture;
    Tap({100, 100});
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "boom"));
    EXPECT_EQ(log, (Lines{"Panel:down", "Panel:up", "Panel:click"}));
}

}  // namespace
