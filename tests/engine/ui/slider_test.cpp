/*
 * Checks how a slider turns touches and direct calls into a clamped value, and how that value
 * moves the anchors of its fill and handle. Every reported change is appended to a list, so the
 * tests can check the order and number of reports as well as the value. The track starts at x =
 * 100 and is 400 units long, so a touch at x stands for (x - 100) / 400 of the range.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include "ui/ui_fixture.h"

using engine::RectTransform;
using engine::Slider;
using engine::Vec2;

namespace {

// A 400-unit track at (100, 100) with a fill and a handle; values 0..10.
class SliderTest : public uitest::UiTest {
  protected:
    SliderTest() {
        engine::GameObject* object = Panel("Slider", nullptr, {100, 100}, {400, 40});
        slider = object->AddComponent<Slider>();
        // The fill and the handle are plain boxes without an image, so touches land on the
        // slider's own panel.
        fill = Box("Fill", object, {0, 0}, {0, 0})->GetComponent<RectTransform>();
        handle = Box("Handle", object, {0, 0}, {20, 20})->GetComponent<RectTransform>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->SetRange(0, 10);
        // Connected after the range is set, so the list starts without anything from the set-up.
        slider->onValueChanged.Connect([this](float v) { changes.push_back(v); });
    }
    Slider* slider;
    RectTransform* fill;
    RectTransform* handle;
    std::vector<float> changes;
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueAlongTheTrack) {
    engine_.input().Press(0, {200, 120});  // a quarter along
    engine_.Step();
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.25f);

    // It follows from the first move (no threshold) and clamps past either end.
    engine_.input().MoveTo(0, {205, 120});
    engine_.Step();
    EXPECT_FLOAT_EQ(slider->value(), 2.625f);
    // The finger is now above the track as well as beyond its end. The drag still holds, and only
    // x counts.
    engine_.input().MoveTo(0, {900, 300});
    engine_.Step();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    engine_.input().MoveTo(0, {-50, 120});
    engine_.Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    engine_.input().Release(0, {-50, 120});
    engine_.Step();
    // One report per change of value. The release at the last position adds none.
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 2.625f, 10.0f, 0.0f}));

    slider->interactable = false;
    Tap({400, 120});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f) << "not interactable";
}

TEST_F(SliderTest, ValuesAreClampedRoundedAndReportedOnlyWhenTheyChange) {
    struct Case {
        float set;
        bool whole;
        float expected;
    };
    const Case cases[] = {{3.3f, false, 3.3f}, {-4.0f, false, 0.0f}, {12.0f, false, 10.0f},
                          {3.6f, true, 4.0f},  {3.4f, true, 3.0f},   {NAN, false, 0.0f}};
    // The cases share one slider, so each starts from the value before it. NaN arrives when the
    // value is 3, and the expected 0 shows that it is replaced and not just ignored.
    for (const Case& c : cases) {
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.set;
    }
    changes.clear();
    slider->SetValue(0.0f);
    EXPECT_TRUE(changes.empty()) << "same value";
    slider->SetValueWithoutNotify(5.0f);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);

    // A narrower range pulls the value inside it.
    slider->SetRange(0, 2);
    // The value was 5, set without notice, and the cut to 2 is reported once.
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    EXPECT_EQ(changes, (std::vector<float>{2.0f}));

    // A reversed slider fills from the far end.
    slider->direction = engine::SliderDirection::RightToLeft;
    slider->SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.75f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

}  // namespace
