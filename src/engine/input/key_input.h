#pragma once
// The keys and game-controller controls of one frame. Platform code reports
// changes as they happen; BeginFrame turns them into what a frame reads: what
// is held, and what went down since the last frame (so a press and release
// between two frames is still seen once). The names are the device's, not the
// game's: the game decides what a key means.

#include <array>
#include <cstddef>

namespace engine {

enum class Key { Left, Right, Up, Down, A, D, Space, Enter, Escape, F11, Count };

enum class PadButton { A, B, Start, DpadLeft, DpadRight, DpadUp, DpadDown, Count };

// What a menu reads, the keyboard and the controller alike: the arrows or the
// d-pad move, Enter or A submits, Esc or B goes back.
enum class Nav { Left, Right, Up, Down, Submit, Cancel };

class KeyInput {
  public:
    void SetKey(Key key, bool down) { Set(keys_, static_cast<size_t>(key), down); }
    void SetButton(PadButton button, bool down) {
        Set(buttons_, static_cast<size_t>(button), down);
    }
    // The left stick's sideways position, -1 (left) to 1 (right).
    void SetStickX(float x);
    // Everything lets go at once, presses not yet seen included, as when the
    // window loses the focus.
    void ReleaseAll();

    // Takes the changes since the last frame. TouchInput sources read the result.
    void BeginFrame();

    bool held(Key key) const { return keys_[static_cast<size_t>(key)].held; }
    bool pressed(Key key) const { return keys_[static_cast<size_t>(key)].pressed; }
    bool held(PadButton b) const { return buttons_[static_cast<size_t>(b)].held; }
    bool pressed(PadButton b) const { return buttons_[static_cast<size_t>(b)].pressed; }
    float stickX() const { return stickX_; }
    // A key or button of `action` went down since the last frame.
    bool pressed(Nav action) const;

  private:
    struct State {
        bool down = false;      // as last reported
        bool wentDown = false;  // a press since the last frame
        bool held = false;      // this frame
        bool pressed = false;   // this frame
    };
    template <size_t N>
    static void Set(std::array<State, N>& states, size_t index, bool down) {
        if (index >= N) return;
        if (down && !states[index].down) states[index].wentDown = true;
        states[index].down = down;
    }
    template <size_t N>
    static void Take(std::array<State, N>& states) {
        for (State& s : states) {
            s.pressed = s.wentDown;
            s.held = s.down || s.wentDown;
            s.wentDown = false;
        }
    }

    std::array<State, static_cast<size_t>(Key::Count)> keys_{};
    std::array<State, static_cast<size_t>(PadButton::Count)> buttons_{};
    float pendingStickX_ = 0.0f;
    float stickX_ = 0.0f;
};

}  // namespace engine
