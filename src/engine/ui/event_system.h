#pragma once
// Turns the engine's touch list into UI events. Place one EventSystem in the
// scene; game code reaches it through EventSystem::current(scene). Every frame
// it reads the touches of the scene's TouchInput and, for each finger:
//   press   - raycast; pointer down to the first object up the chain of the
//             nearest hit that handles it; potential drag to the drag handler;
//             the selection moves to the select handler there (or none)
//   move    - past dragThreshold pixels from the press, the click is off and
//             the drag handler gets begin drag (the pressed object, if it is
//             another one, gets pointer up), then drag on every move
//   release - pointer up to the pressed object; click when the click handler
//             under the finger is the one found at the press and the click
//             is still on; end drag if it was dragging
// A cancelled touch (or a finger that vanished) is released without a click.
// It also routes keyboard text from the platform to the selected text input.
//
// Keys and controller (the scene's KeyInput, see Nav there), after the touches:
//   arrows / d-pad - the first press shows the focus on the default control
//                    (FocusHost::DefaultFocus, else the top-left one); later
//                    presses move it to the nearest reachable control that
//                    way (see focus.h). On a slider, presses along it move
//                    its value a tenth of its range instead.
//   Enter / A      - presses the focused control as a tap on its centre does
//                    (down, up, click), once the focus is shown
//   Esc / B        - FocusHost::Back: the screens decide what going back means
// A touch hides the focus outline; the next key shows it again where it was.
// A control the focus left because something covered it (a popup) is
// remembered: when the focus's own control goes (the popup closes), the focus
// returns to it, or to the default control if it is no longer reachable.
// While a text input is being edited, the keys are the text's.

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/input/touch_input.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/focus.h"
#include "engine/ui/transient.h"

namespace engine {

class EventSystem : public ComponentOf<EventSystem> {
  public:
    // How far (pixels) a finger moves before a press becomes a drag.
    float dragThreshold = 10.0f;

    // The active and enabled event system of the running engine's scene, or null.
    static EventSystem* current(Scene& scene);

    // Every raycast target under a screen position, nearest first (see raycast.h).
    std::vector<RaycastResult> RaycastAll(Vec2 screenPosition) const;

    // The selected object (a text input being edited, for instance), or null.
    GameObject* selected() const { return selected_->get(); }
    // Sends deselect to the old object and select to the new one.
    void SetSelected(GameObject* object);

    // Keyboard input from the platform, for the selected text input (if any).
    void InsertText(std::string_view utf8);
    void Backspace();
    void Submit();
    // True while a text input has the focus (the platform shows its keyboard then).
    bool wantsTextInput() const;

    // The control the keys are on, or null; it lasts while it stays
    // interactable, also while the outline is hidden.
    GameObject* focused() const;
    // True while the focus outline is drawn (see ui_frame.h).
    bool focusVisible() const { return *focusVisible_ && focused(); }
    // Moves the focus to `control` (null clears it) and shows it.
    void SetFocus(GameObject* control);

    // The pointer id of the taps that Enter and A make.
    static constexpr int kKeyPointer = -1;

    // The state of a finger that is down, or null.
    const PointerEventData* pointer(int pointerId) const;
    size_t pointersDown() const { return pointers_->size(); }

    void Describe(FieldVisitor& v) override;

  protected:
    void Update(float dt) override;
    void OnDisable() override;

  private:
    using Pointer = std::shared_ptr<PointerEventData>;
    void Press(const Touch& touch);
    void Move(const Pointer& data, const Touch& touch);
    void Release(const Pointer& data, bool cancelled);
    void Raycast(PointerEventData& data) const;
    void CancelAll();
    // The keys' part of Update.
    void Navigate();
    // The controls under the host's roots (every root without a host) that the keys reach.
    std::vector<FocusCandidate> Candidates(FocusHost* host) const;
    // The focused control went away: back to a covered one, else to the default.
    void ReturnLostFocus(FocusHost* host);
    void MoveFocus(MoveDirection direction, const FocusCandidate& from,
                   const std::vector<FocusCandidate>& candidates);
    void PressFocused(const FocusCandidate& control);

    Transient<std::map<int, Pointer>> pointers_;
    Transient<std::vector<Touch>> touches_;  // scratch of Update
    Transient<Ref<GameObject>> selected_;
    Transient<bool> selecting_;
    Transient<Ref<GameObject>> focused_;
    Transient<bool> focusVisible_;
    // Controls the focus left while they were covered, latest last.
    Transient<std::vector<Ref<GameObject>>> covered_;
    bool warnedSecond_ = false;
};

}  // namespace engine
