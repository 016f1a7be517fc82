/*
 * Translates one SDL event at a time into calls on TouchInput and KeyInput, plus an Outcome for
 * what the caller must do itself. Translate picks a handler by event type. The mouse and finger
 * handlers convert positions with the sizes from the last SetGeometry, so the sizes must be set
 * before pointer events arrive and again after a resize. Between events it remembers the mouse
 * button, the last mouse position, whether the window is minimised and which fingers are down.
 */
#include "engine/sdl/sdl_events.h"

#include <algorithm>

namespace engine {

namespace {

// Goes by keycode, so keys follow the keyboard layout and not their physical place. A code not
// listed gives nullopt and Translate drops the event.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_a:
            return Key::A;
        case SDLK_d:
            return Key::D;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_F11:
            return Key::F11;
        default:
            return std::nullopt;
    }
}

// A button not listed gives nullopt, and Controller then leaves KeyInput untouched.
std::optional<PadButton> ButtonOf(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Set both sizes together: FromWindow scales by their ratio, and a new size paired with an old one
// would shift every mouse position.
void SdlEventTranslator::SetGeometry(ScreenSize window, ScreenSize drawable) {
    window_ = window;
    drawable_ = drawable;
}

// SDL counts y down from the top in window units, so y is flipped with the window height first and
// scaled after. With an 800x600 window and a 1600x1200 drawable, (100, 150) gives (200, 900).
Vec2 SdlEventTranslator::FromWindow(int x, int y) const {
    // A width or height of zero would divide by zero, so the scale falls back to 1.
    const float sx = window_.width > 0 ? static_cast<float>(drawable_.width) / window_.width : 1.0f;
    const float sy =
        window_.height > 0 ? static_cast<float>(drawable_.height) / window_.height : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(window_.height - y) * sy};
}

// Finger positions come as fractions of the window, so the window size plays no part. On a
// 1600x1200 drawable (0.25, 0.25) gives (400, 900).
Vec2 SdlEventTranslator::FromNormalised(float x, float y) const {
    return {x * static_cast<float>(drawable_.width),
            (1.0f - y) * static_cast<float>(drawable_.height)};
}

// The key holds the touch device too, since a finger id is only distinct within its device.
// Without `allocate` an unknown finger gives -1 and the table stays as it is.
int SdlEventTranslator::FingerFor(SDL_TouchID touch, SDL_FingerID finger, bool allocate) {
    if (auto it = fingers_.find({touch, finger}); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // The lowest number that no finger down holds, from 1 up (0 is the mouse's).
    int id = 1;
    // With fingers 1 and 3 down the next one gets 2. The search ends because n fingers can block
    // at most n numbers.
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second == id; }))
        ++id;
    fingers_[{touch, finger}] = id;
    return id;
}

// Gives the finger's number back for reuse; call it after the release has been passed on.
void SdlEventTranslator::Forget(SDL_TouchID touch, SDL_FingerID finger) {
    fingers_.erase({touch, finger});
}

void SdlEventTranslator::Mouse(const SDL_Event& event, TouchInput& touches) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return;
            lastMouse_ = FromWindow(event.button.x, event.button.y);
            // A second down without an up between them moves lastMouse_ but does not press again.
            if (!mouseDown_) touches.Press(kMouseFinger, lastMouse_);
            mouseDown_ = true;
            return;
        case SDL_MOUSEMOTION:
            // Motion counts only during a drag; hovering reaches neither TouchInput nor
            // lastMouse_.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
            lastMouse_ = FromWindow(event.motion.x, event.motion.y);
            touches.MoveTo(kMouseFinger, lastMouse_);
            return;
        case SDL_MOUSEBUTTONUP:
            // An up without a known down is ignored, as happens when the focus was lost during the
            // drag and the press was already cancelled.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                return;
            lastMouse_ = FromWindow(event.button.x, event.button.y);
            touches.Release(kMouseFinger, lastMouse_);
            mouseDown_ = false;
            return;
        default:
            return;
    }
}

void SdlEventTranslator::Finger(const SDL_Event& event, TouchInput& touches) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    const Vec2 at = FromNormalised(f.x, f.y);
    switch (event.type) {
        case SDL_FINGERDOWN:
            touches.Press(FingerFor(f.touchId, f.fingerId, true), at);
            return;
        case SDL_FINGERMOTION:
            // Motion of a finger whose down was not seen gives -1 and is dropped, so no move comes
            // without a press.
            if (int id = FingerFor(f.touchId, f.fingerId, false); id >= 0) touches.MoveTo(id, at);
            return;
        case SDL_FINGERUP:
            if (int id = FingerFor(f.touchId, f.fingerId, false); id >= 0) {
                touches.Release(id, at);
                Forget(f.touchId, f.fingerId);
            }
            return;
        default:
            return;
    }
}

// KeyInput gets no controller id, so all controllers feed the same buttons and stick.
void SdlEventTranslator::Controller(const SDL_Event& event, KeyInput& keys) {
    switch (event.type) {
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto button = ButtonOf(event.cbutton.button))
                keys.SetButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        case SDL_CONTROLLERAXISMOTION:
            // SDL's axis value is a signed 16-bit number: 32767 gives 1.0 and 0 gives 0.0. No dead
            // zone is applied here.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                keys.SetStickX(static_cast<float>(event.caxis.value) / 32767.0f);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Clears every button and the stick, so that nothing stays held once the controller
            // has gone.
            for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
                keys.SetButton(static_cast<PadButton>(b), false);
            keys.SetStickX(0.0f);
            return;
        default:
            return;
    }
}

SdlEventTranslator::Outcome SdlEventTranslator::WindowEvent(const SDL_WindowEvent& event,
                                                            TouchInput& touches, KeyInput& keys) {
    Outcome outcome;
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Nothing stays held while another window has the keyboard.
            keys.ReleaseAll();
            // The focus event carries no position, so the cancel uses the last one known. Clearing
            // mouseDown_ afterwards makes a late button up do nothing.
            if (mouseDown_) touches.Feed({PointerAction::Cancel, kMouseFinger, lastMouse_});
            mouseDown_ = false;
            outcome.lifecycle = Lifecycle::FocusLost;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            outcome.lifecycle = Lifecycle::FocusGained;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // The flag makes Paused and Resumed alternate: a repeated minimise reports nothing
            // more.
            if (!minimised_) outcome.lifecycle = Lifecycle::Paused;
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // These events also come to a window that was not minimised, for instance when it is
            // first shown; only a return from minimised counts as a resume.
            if (minimised_) outcome.lifecycle = Lifecycle::Resumed;
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // Only a flag: the new sizes take effect when the caller passes them to SetGeometry.
            outcome.resized = true;
            break;
        default:
            break;
    }
    return outcome;
}

SdlEventTranslator::Outcome SdlEventTranslator::Translate(const SDL_Event& event,
                                                          TouchInput& touches, KeyInput& keys) {
    Outcome outcome;
    switch (event.type) {
        case SDL_QUIT:
            outcome.quit = true;
            break;
        case SDL_WINDOWEVENT:
            outcome = WindowEvent(event.window, touches, keys);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            Mouse(event, touches);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            Finger(event, touches);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (auto key = KeyOf(event.key.keysym.sym)) {
                // Auto-repeat is skipped before anything is set, so holding F11 toggles fullscreen
                // once and not over and over.
                if (event.type == SDL_KEYDOWN && event.key.repeat) break;
                keys.SetKey(*key, event.type == SDL_KEYDOWN);
                outcome.toggleFullscreen = *key == Key::F11 && event.type == SDL_KEYDOWN;
            }
            break;
        case SDL_DROPFILE:
            if (event.drop.file) {
                outcome.droppedFile = event.drop.file;
                SDL_free(event.drop.file);  // the event's copy is ours to free
            }
            break;
        default:
            // Event types without a case above end up here too; Controller ignores those it does
            // not know.
            Controller(event, keys);
            break;
    }
    // A quit is reported as a lifecycle change as well, so lifecycle listeners hear of it the same
    // way as of a pause.
    if (outcome.quit) outcome.lifecycle = Lifecycle::Quit;
    return outcome;
}

}  // namespace engine
