/*
 * Drives a scroll view with simulated touches, one engine frame per input change, and watches the
 * content's anchored position, velocity and reported position. The content hangs from the top of
 * its viewport, so its y is 0 at the top of the list and 1400 at the bottom, while the normalized
 * position runs the other way, from 1 to 0. Several tests loop over cases on the same view, so
 * they reset the content and stop its movement between cases. Dragging, coasting, the two ways of
 * treating the ends, and a view with no content are covered in turn.
 */
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/ui/rect_mask.h"
#include "ui/ui_fixture.h"

using engine::MovementType;
using engine::RectTransform;
using engine::ScrollView;
using engine::Vec2;

namespace {

// A 400x600 viewport at (100, 200) over a 2000-unit list anchored to its top:
// 1400 units of it are hidden.
class ScrollViewTest : public uitest::UiTest {
  protected:
    ScrollViewTest() {
        engine::GameObject* viewport = Panel("Viewport", nullptr, {100, 200}, {400, 600});
        viewport->AddComponent<engine::RectMask>();
        engine::GameObject* contentObject = engine_.scene().CreateObject("Content", viewport);
        contentObject->AddComponent<engine::Image>();
        content = contentObject->AddComponent<RectTransform>();
        // Anchors and pivot on the top edge make y the distance scrolled. The width follows the
        // viewport, because sizeDelta.x is 0 between anchors 0 and 1.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 2000};
        scroll = viewport->AddComponent<ScrollView>();
        scroll->content = content;
        Frames(1);
    }
    float y() const { return content->anchoredPosition.y; }
    // Each of these helpers runs a frame after its input change, so the view sees a press, every
    // move and the release separately.
    void Press(Vec2 at) {
        engine_.input().Press(0, at);
        engine_.Step();
    }
    void MoveTo(Vec2 at) {
        engine_.input().MoveTo(0, at);
        engine_.Step();
    }
    void Release(Vec2 at) {
        engine_.input().Release(0, at);
        engine_.Step();
    }

    RectTransform* content;
    ScrollView* scroll;
};

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFingerInCanvasUnits) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The second screen has 1.5 pixels to a canvas unit, and the finger positions are scaled to
    // match. Both cases therefore expect 270 units, where an answer in pixels would give 405 in
    // the second.
    for (const Case& c : {Case{{720, 1280}, 1.0f}, Case{{1080, 1920}, 1.5f}}) {
        engine_.device().SetScreenSize(c.screen);
        content->anchoredPosition = {0, 0};
        // The drag starts at the first move past the threshold, 30 px in; from
        // there on the content follows the finger.
        Press(Vec2{300, 400} * c.scale);
        // Ten moves of 30 units travel 300 in all. The first is spent on starting the drag, which
        // leaves 270.
        for (int i = 1; i <= 10; ++i) MoveTo(Vec2{300, 400 + 30.0f * i} * c.scale);
        EXPECT_TRUE(scroll->isDragging());
        EXPECT_NEAR(y(), 270.0f, 1e-3f) << "scale " << c.scale;
        EXPECT_NEAR(content->anchoredPosition.x, 0.0f, 1e-6f) << "a vertical list keeps its x";
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 270.0f / 1400.0f, 1e-4f);
        Release(Vec2{300, 700} * c.scale);
        EXPECT_FALSE(scroll->isDragging());
        // The release can leave the list coasting, which would disturb the next case.
        scroll->StopMovement();
    }
}

TEST_F(ScrollViewTest, AFlickCoastsOnSlowerAndSlowerUntilItStops) {
    Press({300, 300});
    for (int i = 1; i <= 4; ++i) MoveTo({300, 300 + 40.0f * i});
    Release({300, 460});
    EXPECT_GT(scroll->velocity().y, 0.0f);
    float last = y();
    // Starts huge so that the first step passes the slowing-down comparison.
    float lastStep = 1e9f;
    int moving = 0;
    // The frame limit, ten seconds at the fixed step, ends the loop even if the velocity never
    // reaches zero.
    for (int frame = 0; frame < 600 && scroll->velocity().y != 0.0f; ++frame) {
        Frames(1);
        const float step = y() - last;
        // The stopping frame moves nothing, so its step of 0 would fail the checks below. Leaving
        // here also keeps last equal to the resting position.
        if (scroll->velocity().y == 0.0f) break;  // stopped before moving this frame
        EXPECT_GT(step, 0.0f) << "frame " << frame;
        EXPECT_LT(step, lastStep) << "frame " << frame;
        last = y();
        lastStep = step;
        ++moving;
    }
    EXPECT_GT(moving, 30) << "it coasts for a while";
    EXPECT_EQ(scroll->velocity().y, 0.0f) << "and stops";
    Frames(10);
    EXPECT_EQ(y(), last);

    // A finger on the list catches it, and StopMovement halts it at once.
    content->anchoredPosition = {0, 100};
    scroll->SetVelocity({0, 500});
    Press({300, 500});
    EXPECT_EQ(scroll->velocity().y, 0.0f);
    Release({300, 500});
    // The same velocity with no finger down does move the list, so the zero seen above came from
    // the press.
    scroll->SetVelocity({0, 500});
    Frames(1);
    EXPECT_GT(y(), 100.0f);
    scroll->StopMovement();
    const float held = y();
    Frames(5);
    EXPECT_EQ(y(), held);
}

TEST_F(ScrollViewTest, AtTheEndsElasticStretchesAndSpringsBackAndClampedStops) {
    struct Case {
        const char* name;
        MovementType type;
        float start;   // content position at the press
        float finger;  // pixels of travel after the drag began
    };
    const Case cases[] = {
        {"elastic, pulled down from the top", MovementType::Elastic, 0.0f, -300.0f},
        {"elastic, pushed up from the bottom", MovementType::Elastic, 1400.0f, 300.0f},
        {"clamped, pulled down from the top", MovementType::Clamped, 0.0f, -300.0f},
        {"clamped, pushed up from the bottom", MovementType::Clamped, 1400.0f, 300.0f},
    };
    for (const Case& c : cases) {
        scroll->movementType = c.type;
        content->anchoredPosition = {0, c.start};
        scroll->StopMovement();
        // Screen y grows upwards here, as the content's y does, so the sign of the travel also
        // tells which end is being pushed past.
        const float dir = c.finger > 0 ? 1.0f : -1.0f;
        Press({300, 500});
        MoveTo({300, 500 + 20 * dir});  // the drag begins here
        for (int i = 1; i <= 6; ++i) MoveTo({300, 500 + 20 * dir + c.finger * i / 6.0f});
        // Multiplying by the direction makes overshoot positive at both ends: a y of -100 at the
        // top gives (-100 - 0) * -1 = 100.
        const float over = (y() - c.start) * dir;
        if (c.type == MovementType::Elastic) {
            EXPECT_GT(over, 0.0f) << c.name << ": it stretches past the end";
            // For 300 pixels of travel the stretch has to stay under 225.
            EXPECT_LT(over, std::abs(c.finger) * 0.75f) << c.name << ": but less than the finger";
        } else {
            EXPECT_NEAR(y(), c.start, 1e-3f) << c.name;
        }
        Release({300, 500 + 20 * dir + c.finger});
        // A second and a half is allowed for the spring to settle. The clamped cases have to stay
        // where they were.
        Frames(90);
        EXPECT_NEAR(y(), c.start, 1e-3f) << c.name << ": at rest on the end";
        EXPECT_EQ(scroll->velocity().y, 0.0f) << c.name;
    }
}

TEST_F(ScrollViewTest, NormalizedPositionRunsOverTheHiddenPartAndIsReported) {
    std::vector<Vec2> reports;
    scroll->onValueChanged.Connect([&](Vec2 n) { reports.push_back(n); });
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(y(), 1400.0f, 1e-3f) << "0 is the bottom";
    EXPECT_TRUE(reports.empty()) << "reported in LateUpdate";
    Frames(1);
    // Stops the test if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].y, 0.0f, 1e-5f);
    Frames(3);
    EXPECT_EQ(reports.size(), 1u) << "nothing moved, nothing reported";

    // A quarter up from the bottom leaves three quarters of the hidden part above: 0.75 * 1400 =
    // 1050.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(y(), 1050.0f, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-5f);

    // A list shorter than the viewport hides nothing: it reads 1 and rests at the top.
    content->sizeDelta = {0, 300};
    content->anchoredPosition = {0, 0};
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_EQ(y(), 0.0f);
    content->anchoredPosition = {0, 50};
    Frames(60);
    EXPECT_NEAR(y(), 0.0f, 1e-3f) << "springs back to the top";
}

TEST_F(ScrollViewTest, WithoutContentItWarnsOnceAndStaysPut) {
    engine::LogCapture log;
    scroll->content = nullptr;
    // Reading, dragging and setting each meet the missing content, yet together they may log one
    // warning only.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    Drag({300, 500}, {300, 700}, 4);
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no content is set"));
}

}  // namespace
