#include "engine/input/key_input.h"

#include <algorithm>

namespace engine {

void KeyInput::SetStickX(float x) {
    pendingStickX_ = std::clamp(x, -1.0f, 1.0f);
}

void KeyInput::ReleaseAll() {
    for (State& s : keys_) s = {};
    for (State& s : buttons_) s = {};
    pendingStickX_ = 0.0f;
}

void KeyInput::BeginFrame() {
    Take(keys_);
    Take(buttons_);
    stickX_ = pendingStickX_;
    ++frame_;
}

}  // namespace engine
