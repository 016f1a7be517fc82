/*
 * Follows a text field from focus to the end of an edit, with taps for focus and direct calls on
 * the event system for the keyboard. Typed text reaches the field only while it is focused, and it
 * updates the shown text and hides the placeholder. An edit ends by submitting or by pressing
 * elsewhere, and each end is recorded in a list.
 */
#include "engine/ui/text_input.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui/ui_fixture.h"

using engine::TextInput;

namespace {

class TextInputTest : public uitest::UiTest {
  protected:
    TextInputTest() {
        engine::GameObject* field = Panel("Field", nullptr, {0, 0}, {300, 60});
        input = field->AddComponent<TextInput>();
        shown = Box("Text", field, {0, 0}, {300, 60})->AddComponent<engine::Text>();
        hint = Box("Placeholder", field, {0, 0}, {300, 60});
        input->textComponent = shown;
        input->placeholder = hint;
        input->characterLimit = 5;
        input->onEndEdit.Connect([this](const std::string& text) { ended.push_back(text); });
        Panel("Elsewhere", nullptr, {0, 400}, {100, 100});
    }
    TextInput* input;
    engine::Text* shown;
    engine::GameObject* hint;
    std::vector<std::string> ended;
};

TEST_F(TextInputTest, ClickFocusesAndTheKeyboardEditsWithinTheLimit) {
    events_->InsertText("ignored");
    EXPECT_EQ(input->text(), "") << "no focus yet";
    Tap({50, 30});
    EXPECT_TRUE(input->isFocused());
    EXPECT_TRUE(events_->wantsTextInput());

    events_->InsertText("12\n3");
    EXPECT_EQ(input->text(), "123") << "line breaks are dropped";
    EXPECT_EQ(shown->text(), "123");
    EXPECT_FALSE(hint->activeSelf());
    // The limit counts characters, not bytes: three digits and two Chinese characters make five,
    // although they take nine bytes in UTF-8.
    events_->InsertText("你好世界");
    EXPECT_EQ(input->text(), "123你好") << "cut at five characters";
    events_->Backspace();
    EXPECT_EQ(input->text(), "123你") << "a whole character goes";
    EXPECT_TRUE(ended.empty());

    events_->Submit();
    EXPECT_EQ(ended, (std::vector<std::string>{"123你"}));
    EXPECT_FALSE(input->isFocused());
    // The first submit took the focus away, so this one has no edit to end.
    events_->Submit();
    EXPECT_EQ(ended.size(), 1u) << "one end per edit";
}

TEST_F(TextInputTest, PressingElsewhereEndsTheEdit) {
    Tap({50, 30});
    events_->InsertText("42");
    // Lands on the other panel, which takes no selection of its own, so nothing is selected
    // afterwards.
    Tap({50, 450});
    EXPECT_EQ(ended, (std::vector<std::string>{"42"}));
    EXPECT_FALSE(input->isFocused());
    EXPECT_EQ(events_->selected(), nullptr);

    // Setting the text from code needs no focus and still refreshes the placeholder.
    input->SetText("");
    EXPECT_TRUE(hint->activeSelf()) << "the placeholder shows for an empty text";
    input->interactable = false;
    Tap({50, 30});
    EXPECT_FALSE(input->isFocused());
}

}  // namespace
