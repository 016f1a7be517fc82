/*
 * Edits a string by code points and mirrors it into a text component and a placeholder. Typed and
 * assigned text both pass through Fit, then Show updates the display; typing and Backspace also
 * raise onValueChanged, while SetText does not. The focus flag gates the keyboard methods, and
 * EndEdit is the one place that clears it and reports the final text.
 */
#include "engine/ui/text_input.h"

#include <limits>

#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_props.h"
#include "engine/ui/utf8.h"

namespace engine {

size_t TextInput::length() const {
    return DecodeUtf8(text_).size();
}

std::string TextInput::Fit(std::string_view utf8, size_t room) const {
    bool valid = true;
    std::u32string chars = DecodeUtf8(utf8, &valid);
    if (!valid)
        Log::Warning(ui_detail::Describe("TextInput", *this) +
                     ": input is not valid UTF-8; bad bytes are dropped");
    std::u32string kept;
    for (char32_t c : chars) {
        if (kept.size() >= room) break;
        // Dropped characters use up no room: with room for 3, "a", a line break and "bcd" give
        // "abc". A U+FFFD that was validly encoded in the input is dropped too, without a warning.
        if (c < 0x20 || c == 0x7F || c == kReplacementChar) continue;
        kept.push_back(c);
    }
    return EncodeUtf8(kept);
}

void TextInput::SetText(std::string_view text) {
    // A negative limit counts as no limit, like 0.
    const size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit)
                                           : std::numeric_limits<size_t>::max();
    text_ = Fit(text, room);
    Show();
}

void TextInput::Focus() {
    if (!IsInteractable()) return;
    // Selecting alone does not start an edit, since OnSelect does nothing; the flag set at the end
    // does.
    if (EventSystem* system = EventSystem::current(scene());
        system && system->selected() != gameObject())
        system->SetSelected(gameObject());
    *focused_ = true;
}

void TextInput::InsertText(std::string_view utf8) {
    if (!*focused_) return;
    size_t room = std::numeric_limits<size_t>::max();
    if (characterLimit > 0) {
        const size_t used = length();
        const auto limit = static_cast<size_t>(characterLimit);
        // The text can already exceed a limit that was lowered later. With limit 5 and 7
        // characters, the unsigned subtraction would wrap to a huge room.
        room = used >= limit ? 0 : limit - used;
    }
    const std::string added = Fit(utf8, room);
    if (added.empty()) return;
    text_ += added;
    Show();
    onValueChanged(text_);
}

void TextInput::Backspace() {
    if (!*focused_ || text_.empty()) return;
    std::u32string chars = DecodeUtf8(text_);
    // Removes one code point, not one byte, so a two-byte letter goes in one step.
    chars.pop_back();
    text_ = EncodeUtf8(chars);
    Show();
    onValueChanged(text_);
}

void TextInput::Submit() {
    if (*focused_) EndEdit();
}

// The flag is cleared before the signal, so a handler that drops the selection does not end the
// edit a second time.
void TextInput::EndEdit() {
    *focused_ = false;
    onEndEdit(text_);
}

void TextInput::OnPointerClick(PointerEventData&) {
    Focus();
}

void TextInput::OnSelect(BaseEventData&) {}

void TextInput::OnDeselect(BaseEventData&) {
    if (*focused_) EndEdit();
}

void TextInput::OnDisable() {
    Selectable::OnDisable();
    if (*focused_) EndEdit();
}

void TextInput::Show() {
    if (Text* shown = textComponent.get()) shown->SetText(text_);
    if (GameObject* hint = placeholder.get()) hint->SetActive(text_.empty());
}

void TextInput::Describe(FieldVisitor& v) {
    Selectable::Describe(v);
    v.Field("characterLimit", characterLimit);
    v.Ref("textComponent", textComponent);
    v.Ref("placeholder", placeholder);
    // Last: the text is fitted to the limit and shown through the references.
    v.Given("text", std::string(), [this](const std::string& text) { SetText(text); });
}

}  // namespace engine
