/*
 * Builds UI object trees from JSON templates and checks them against a running engine: layout,
 * sprite loading, taps, drags, and references given as paths. The fixture writes a sprite to a
 * temporary asset folder, starts the engine on that folder and registers the UI component types;
 * each test then parses a template, instantiates it and inspects the live components. Copies made
 * with the scene's Instantiate are checked for references that lead into the copy, not back to the
 * source tree.
 */
#include <gtest/gtest.h>

#include "assets/temp_assets.h"
#include "engine/log/log.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_input.h"
#include "engine/ui/ui_components.h"
#include "ui/ui_fixture.h"

using engine::GameObject;
using engine::Vec2;

namespace {

// A screen as the view framework will load it: its own canvas, a background
// image, a title, a button and a scroll view with its content.
const char* kView = R"({
  "name": "MainScreen",
  "components": [ { "type": "RectTransform" }, { "type": "Canvas", "sortOrder": 2 } ],
  "children": [
    { "name": "Bg", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Image", "sprite": "Assets/Sprite/bg.png", "color": "#FF8800" } ] },
    { "name": "Title", "components": [
        { "type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
          "anchoredPosition": [0, -20], "sizeDelta": [600, 80] },
        { "type": "Text", "text": "Tempo Lane", "fontSize": 48, "alignment": "MiddleCenter", "bold": true } ] },
    { "name": "BtnPlay", "components": [
        { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
          "anchoredPosition": [0, 40], "sizeDelta": [300, 100] },
        { "type": "Image" }, { "type": "Button" } ] },
    { "name": "List", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 600] },
        { "type": "Image", "color": [1, 1, 1, 0.1] }, { "type": "RectMask" },
        { "type": "ScrollView", "content": "List/Content", "movementType": "Clamped", "inertia": false } ],
      "children": [
        { "name": "Content", "components": [
            { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
              "sizeDelta": [0, 1800] },
            { "type": "Image" } ] } ] }
  ]
})";

// The asset folder has to exist before the engine that reads it.
struct WithAssets {
    WithAssets() {
        // The buffer holds 4 * 2 * 4 = 32 bytes, all 200. Width and height differ, so the width
        // check on the loaded sprite would notice the two being swapped.
        assets.WritePng("Sprite/bg.png", 4, 2, 4, std::vector<uint8_t>(4 * 2 * 4, 200));
    }
    assettest::TempAssets assets;
};

// The order of the bases matters: WithAssets is constructed first, so assets.root() is valid when
// it is passed to UiTest, and it is destroyed last, so the folder outlives the engine.
class UiTemplateTest : private WithAssets, public uitest::UiTest {
  protected:
    // The 1080x1920 screen gives a 720x1280 canvas, which is why the tests write positions in
    // canvas units and multiply them by 1.5 to get pixels.
    UiTemplateTest() : UiTest({1080, 1920}, assets.root()) {
        // Templates name their components by type string, so the types are registered before a
        // test instantiates one.
        engine::RegisterUiComponents(engine_.components());
    }
    // Returns null after recording a failure if the JSON does not parse. An ASSERT cannot be used
    // in a function that returns a value, so callers assert on the result before using it.
    GameObject* Build() {
        auto parsed = engine::Template::Parse(kView, "Assets/UI/MainScreen.json");
        EXPECT_TRUE(parsed);
        return parsed ? parsed->Instantiate(engine_) : nullptr;
    }
};

TEST_F(UiTemplateTest, AViewBuiltFromATemplateLaysOutAndAnswersTouches) {
    // The capture starts before Build so that warnings raised while parsing or instantiating are
    // counted too.
    engine::LogCapture log;
    GameObject* view = Build();
    ASSERT_TRUE(view);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);

    auto* bg = view->Find("Bg")->GetComponent<engine::Image>();
    ASSERT_TRUE(bg->sprite());
    EXPECT_EQ(bg->sprite()->texture->width, 4);
    EXPECT_EQ(bg->color(), *engine::Color::FromHex("#FF8800"));

    // The title hangs 20 units below the top of the 720x1280 canvas.
    auto* title = view->Find("Title")->GetComponent<engine::Text>();
    EXPECT_TRUE(title->bold);
    EXPECT_GT(title->preferredWidth(), 0.0f);
    EXPECT_LT(title->preferredWidth(), 600.0f);
    // Pivot and anchor are both at the top centre, so yMax is 1280 - 20 = 1260 and xMin is 720 / 2
    // - 600 / 2 = 60.
    const engine::Rect titleBox = title->rectTransform()->space().Bounds();
    EXPECT_NEAR(titleBox.yMax(), 1260.0f, 1e-3f);
    EXPECT_NEAR(titleBox.xMin(), 60.0f, 1e-3f);

    // The button sits 40 units up from the bottom centre; pixels are 1.5 units here.
    int clicks = 0;
    view->Find("BtnPlay")->GetComponent<engine::Button>()->onClick.Connect([&] { ++clicks; });
    // The button spans y 40 to 140 and x 210 to 510, so (360, 90) is its centre.
    Tap(Vec2{360, 90} * 1.5f);
    EXPECT_EQ(clicks, 1);

    // The list scrolls its content and stops at the top.
    auto* scroll = view->Find("List")->GetComponent<engine::ScrollView>();
    auto* content = view->Find("List/Content")->GetComponent<engine::RectTransform>();
    // "List/Content" is resolved from the template's root, not from the List object that holds the
    // scroll view.
    ASSERT_EQ(scroll->content.get(), content);
    // The list covers y 340 to 940, so the drag starts inside it. Of the 200 units moved, 20 go to
    // the drag threshold, leaving 180.
    Drag(Vec2{360, 600} * 1.5f, Vec2{360, 800} * 1.5f, 10);
    EXPECT_NEAR(content->anchoredPosition.y, 180.0f, 1e-3f) << "200 units less the threshold";
    // Dragging 600 units back is far more than the 180 scrolled, so without the clamp the content
    // would end well below 0.
    Drag(Vec2{360, 800} * 1.5f, Vec2{360, 200} * 1.5f, 10);
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 1e-3f) << "clamped at the top";
}

TEST_F(UiTemplateTest, ACopyOfTheViewPointsAtItsOwnParts) {
    GameObject* view = Build();
    ASSERT_TRUE(view);
    // Copied in the middle of a drag: the copy has its own parts and no drag of its own.
    engine_.input().Press(0, Vec2{360, 600} * 1.5f);
    engine_.Step();
    engine_.input().MoveTo(0, Vec2{360, 700} * 1.5f);
    engine_.Step();
    // The 100-unit move passes the 20-unit threshold. Without a drag in progress on the source,
    // the check that the copy is not dragging would prove nothing.
    ASSERT_TRUE(view->Find("List")->GetComponent<engine::ScrollView>()->isDragging());
    GameObject* copy = engine_.scene().Instantiate(*view);
    auto* scroll = copy->Find("List")->GetComponent<engine::ScrollView>();
    // A reference copied as it stands would still point at the original's Content, and scrolling
    // the copy would move the original.
    EXPECT_EQ(scroll->content.get(),
              copy->Find("List/Content")->GetComponent<engine::RectTransform>());
    EXPECT_FALSE(scroll->isDragging());

    engine::LogCapture log;
    auto parsed = engine::Template::Parse(
        R"({ "name": "Odd", "components": [ { "type": "RectTransform" },
             { "type": "Image", "fillMethod": "Spiral" }, { "type": "ScrollView", "content": "Missing" } ] })",
        "odd");
    ASSERT_TRUE(parsed);
    // An unknown enum value and a path that leads nowhere each log a warning, but the object is
    // still built.
    ASSERT_TRUE(parsed->Instantiate(engine_));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Spiral\", expected one of Horizontal"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Missing\""));
}

// Controls whose template values are checked against other fields, and whose
// parts are paths: the checks run after those fields, and a copy's parts are its own.
TEST_F(UiTemplateTest, ControlsReadTheirValuesLastAndACopyPointsAtItsOwnParts) {
    // "text" comes before "characterLimit" here, so a limit applied while reading the fields in
    // order would come too late to cut "Player" to "Play". The part paths start below the root, as
    // in "Volume/Fill".
    auto parsed = engine::Template::Parse(R"({
      "name": "Form", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
      "children": [
        { "name": "Volume", "components": [ { "type": "RectTransform" },
            { "type": "Slider", "minValue": 0.25, "maxValue": 1,
              "fillRect": "Volume/Fill", "handleRect": "Volume/Handle" } ],
          "children": [ { "name": "Fill", "components": [ { "type": "RectTransform" } ] },
                        { "name": "Handle", "components": [ { "type": "RectTransform" } ] } ] },
        { "name": "Name", "components": [ { "type": "RectTransform" },
            { "type": "TextInput", "text": "Player", "characterLimit": 4,
              "textComponent": "Name/Shown", "placeholder": "Name/Hint" } ],
          "children": [ { "name": "Shown", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
                        { "name": "Hint", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] }
      ] })",
                                          "Assets/UI/Form.json");
    ASSERT_TRUE(parsed);
    GameObject* form = parsed->Instantiate(engine_);
    ASSERT_TRUE(form);
    auto* slider = form->Find("Volume")->GetComponent<engine::Slider>();
    // The template gives a range of 0.25 to 1 but no value, so the slider is expected at the
    // minimum.
    EXPECT_EQ(slider->value(), 0.25f) << "the default value is held to the template's range";
    auto* input = form->Find("Name")->GetComponent<engine::TextInput>();
    EXPECT_EQ(input->text(), "Play") << "the text is held to the template's limit";
    // No Step runs between Instantiate and this check, so the shortened text must reach the label
    // during instantiation.
    EXPECT_EQ(form->Find("Name/Shown")->GetComponent<engine::Text>()->text(), "Play");

    GameObject* copy = engine_.scene().Instantiate(*form);
    auto* copiedSlider = copy->Find("Volume")->GetComponent<engine::Slider>();
    EXPECT_EQ(copiedSlider->fillRect.get(),
              copy->Find("Volume/Fill")->GetComponent<engine::RectTransform>());
    EXPECT_EQ(copiedSlider->handleRect.get(),
              copy->Find("Volume/Handle")->GetComponent<engine::RectTransform>());
    auto* copiedInput = copy->Find("Name")->GetComponent<engine::TextInput>();
    EXPECT_EQ(copiedInput->textComponent.get(),
              copy->Find("Name/Shown")->GetComponent<engine::Text>());
    // The placeholder refers to a GameObject, unlike textComponent, which refers to a Text, so it
    // is compared with the found object itself.
    EXPECT_EQ(copiedInput->placeholder.get(), copy->Find("Name/Hint"));
}

}  // namespace
