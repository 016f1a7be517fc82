#pragma once
// Turns SDL events into the engine's input: the left mouse button drags
// finger 0 (the mouse events SDL makes up from touches are dropped, as the
// touches themselves arrive as fingers, so no tap counts twice); real touches
// become fingers 1, 2, ... for as long as they are down; keys and controller
// controls go to KeyInput. Positions are pixels of the drawable with the
// origin at the bottom left, like the UI's.

#include <SDL.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/render/render_device.h"
#include "engine/window/window.h"

namespace engine {

class SdlEventTranslator {
  public:
    static constexpr int kMouseFinger = 0;

    struct Outcome {
        std::optional<Lifecycle> lifecycle;
        bool toggleFullscreen = false;
        bool resized = false;
        bool quit = false;
        std::optional<std::string> droppedFile;
    };

    // The window's size in its own units and the drawable's in pixels.
    void SetGeometry(ScreenSize window, ScreenSize drawable);
    Outcome Translate(const SDL_Event& event, TouchInput& touches, KeyInput& keys);

  private:
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromNormalised(float x, float y) const;
    int FingerFor(SDL_TouchID touch, SDL_FingerID finger, bool allocate);
    void Forget(SDL_TouchID touch, SDL_FingerID finger);
    void Mouse(const SDL_Event& event, TouchInput& touches);
    void Finger(const SDL_Event& event, TouchInput& touches);
    Outcome WindowEvent(const SDL_WindowEvent& event, TouchInput& touches, KeyInput& keys);
    static void Controller(const SDL_Event& event, KeyInput& keys);

    ScreenSize window_;
    ScreenSize drawable_;
    bool mouseDown_ = false;
    bool minimised_ = false;
    Vec2 lastMouse_{0.0f};
    struct FingerKey {
        SDL_TouchID touch;
        SDL_FingerID finger;
        bool operator==(const FingerKey&) const = default;
    };
    struct FingerHash {
        size_t operator()(const FingerKey& k) const {
            return std::hash<long long>()(static_cast<long long>(k.touch) * 31 +
                                          static_cast<long long>(k.finger));
        }
    };
    std::unordered_map<FingerKey, int, FingerHash> fingers_;
};

}  // namespace engine
