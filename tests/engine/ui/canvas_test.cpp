/*
 * Sets the device's screen size and checks what the canvases report from it: the scale factor, the
 * size in canvas units and the safe area. The fixture's one root canvas serves each test, and all
 * expected numbers rest on a 720x1280 reference layout.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "ui/ui_fixture.h"

using engine::Vec2;

namespace {

class CanvasTest : public uitest::UiTest {};

// The scale is in screen pixels per canvas unit, so size is the screen divided by it: 1080x2400 at
// 1.5 gives 720x1600.
struct ScreenCase {
    Vec2 screen;
    float match;
    float scale;
    Vec2 size;  // canvas units
    engine::ScreenMatchMode mode = engine::ScreenMatchMode::MatchWidthOrHeight;
};

TEST_F(CanvasTest, ScalesTheReferenceLayoutToTheScreen) {
    constexpr engine::ScreenMatchMode kExpand = engine::ScreenMatchMode::Expand;
    // Match 0 takes the width ratio and match 1 the height ratio. Expand takes the smaller of the
    // two: 900x900 gives 1.25 and 0.703, so 0.703 wins and the canvas is 1280 units each way.
    const ScreenCase cases[] = {
        {{720, 1280}, 0.0f, 1.0f, {720, 1280}},
        {{1080, 1920}, 0.0f, 1.5f, {720, 1280}},
        {{2400, 1080}, 0.0f, 2400.0f / 720.0f, {720, 324}},  // wide: the width still spans 720
        {{1080, 2400}, 0.0f, 1.5f, {720, 1600}},             // tall phone
        {{2400, 1080}, 1.0f, 1080.0f / 1280.0f, {2400.0f * 1280.0f / 1080.0f, 1280}},
        // Expand: the reference rectangle always fits, whatever the match says.
        {{1920, 1080}, 0.0f, 1080.0f / 1280.0f, {1920.0f * 1280.0f / 1080.0f, 1280}, kExpand},
        {{1080, 1920}, 1.0f, 1.5f, {720, 1280}, kExpand},
        {{600, 1400}, 0.0f, 600.0f / 720.0f, {720, 1680}, kExpand},
        {{900, 900}, 0.0f, 900.0f / 1280.0f, {1280, 1280}, kExpand},
    };
    for (const ScreenCase& c : cases) {
        engine_.device().SetScreenSize(c.screen);
        canvas_->matchWidthOrHeight = c.match;
        canvas_->screenMatchMode = c.mode;
        const std::string what = std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y);
        EXPECT_NEAR(canvas_->scaleFactor(), c.scale, 1e-4f) << what;
        EXPECT_NEAR(canvas_->size().x, c.size.x, 1e-2f) << what;
        EXPECT_NEAR(canvas_->size().y, c.size.y, 1e-2f) << what;
        const Vec2 back = canvas_->CanvasToScreen(canvas_->ScreenToCanvas({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3f) << what;
        EXPECT_NEAR(back.y, 456, 1e-3f) << what;
    }
}

TEST_F(CanvasTest, SafeAreaAndNestedCanvasesUseTheRootScale) {
    engine_.device().SetScreenSize({1080, 1920});
    // The insets are in pixels: at scale 1.5, 90 becomes 60 units and 30 becomes 20.
    canvas_->safeArea = {0, 0, 90, 30};
    const engine::SafeArea units = canvas_->safeAreaInCanvasUnits();
    EXPECT_FLOAT_EQ(units.top, 60);
    EXPECT_FLOAT_EQ(units.bottom, 20);

    // The null parent puts Inner under the root canvas, which makes the Canvas added to it a
    // nested one.
    engine::GameObject* inner = Box("Inner", nullptr, {0, 0}, {100, 100});
    auto* nested = inner->AddComponent<engine::Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(&nested->rootCanvas(), canvas_);
    EXPECT_FLOAT_EQ(nested->scaleFactor(), 1.5f);
    EXPECT_FLOAT_EQ(nested->safeAreaInCanvasUnits().top, 60);
}

TEST_F(CanvasTest, AScreenWithoutSizeIsNotScaledAndSaysSo) {
    engine::LogCapture log;
    engine_.device().SetScreenSize({0, 0});
    EXPECT_FLOAT_EQ(canvas_->scaleFactor(), 1.0f);
    // Asked a second time, since the warning must be logged once and not on each call.
    EXPECT_FLOAT_EQ(canvas_->scaleFactor(), 1.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not positive"));
}

}  // namespace
