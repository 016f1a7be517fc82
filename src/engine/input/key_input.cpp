/*
 * Collects key, button and stick reports between frames and turns them into the steady state one
 * frame reads, with menu actions answered from keyboard and controller together.
 */
#include "engine/input/key_input.h"

#include <algorithm>

namespace engine {

void KeyInput::SetStickX(float x) {
    pendingStickX_ = std::clamp(x, -1.0f, 1.0f);
}

// Wipes held and pressed as well, so the current frame stops seeing them at once; stickX_ keeps
// its value until the next BeginFrame copies the zero over.
void KeyInput::ReleaseAll() {
    for (State& s : keys_) s = {};
    for (State& s : buttons_) s = {};
    pendingStickX_ = 0.0f;
}

bool KeyInput::pressed(Nav action) const {
    switch (action) {
        case Nav::Left:
            return pressed(Key::Left) || pressed(PadButton::DpadLeft);
        case Nav::Right:
            return pressed(Key::Right) || pressed(PadButton::DpadRight);
        case Nav::Up:
            return pressed(Key::Up) || pressed(PadButton::DpadUp);
        case Nav::Down:
            return pressed(Key::Down) || pressed(PadButton::DpadDown);
        case Nav::Submit:
            return pressed(Key::Enter) || pressed(PadButton::A);
        case Nav::Cancel:
            return pressed(Key::Escape) || pressed(PadButton::B);
    }
    return false;
}

void KeyInput::BeginFrame() {
    Take(keys_);
    Take(buttons_);
    stickX_ = pendingStickX_;
}

}  // namespace engine
