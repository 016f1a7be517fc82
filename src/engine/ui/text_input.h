#pragma once
// A single-line text field. A click gives it the focus (it is selected on the
// press); while it has the focus the platform's keyboard feeds it through
// InsertText, Backspace and Submit (the event system forwards them to the
// selected input). Submit, or losing the selection, ends the edit and calls
// onEndEdit with the text. The text shows in `textComponent`; `placeholder`
// shows instead while the text is empty.

#include <string>
#include <string_view>

#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "engine/ui/selectable.h"

namespace engine {

class GameObject;
class Text;

class TextInput : public ComponentOf<TextInput, Selectable>,
                  public IPointerClickHandler,
                  public ISelectHandler,
                  public IDeselectHandler {
  public:
    // Most characters (code points) the text may hold; 0 for no limit.
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<GameObject> placeholder;
    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Cut to the limit, without line breaks; does not call onValueChanged.
    void SetText(std::string_view text);

    bool isFocused() const { return *focused_; }
    // Takes the focus (and the selection, when an event system runs).
    void Focus();

    // Keyboard input; ignored without the focus. Line breaks and other control
    // characters are dropped, and text past the limit is cut off.
    void InsertText(std::string_view utf8);
    void Backspace();
    void Submit();

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

    // Reads "text", "characterLimit", "interactable" and the paths
    // "textComponent" and "placeholder".
    void Describe(FieldVisitor& v) override;

  protected:
    void Awake() override { Show(); }
    void OnDisable() override;

  private:
    // The text made fit: no control characters, no more than the limit.
    std::string Fit(std::string_view utf8, size_t room) const;
    size_t length() const;
    void EndEdit();
    void Show();

    std::string text_;
    Transient<bool> focused_;
};

}  // namespace engine
