#pragma once
// The platform window: the surface a render device draws into, the source of
// pointer, key and controller events, and of the app's lifecycle signals. The
// app's frame loop is Pump, Engine::Step, Present; the window paces Present
// to the target frame rate the game asks for.

#include <functional>
#include <string>
#include <vector>

#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/render/render_device.h"

namespace engine {

enum class Lifecycle {
    FocusLost,  // another window took the keyboard
    FocusGained,
    Paused,  // minimised: the frame loop stops until Resumed
    Resumed,
    Quit,  // the window was closed
};

class Window {
  public:
    using LifecycleListener = std::function<void(Lifecycle)>;
    using DropListener = std::function<void(const std::string& path)>;

    virtual ~Window() = default;

    // Hands every pending event on: pointers to `touches`, keys and controllers
    // to `keys`, lifecycle changes to the listeners. False once the window closed.
    virtual bool Pump(TouchInput& touches, KeyInput& keys) = 0;
    // Shows the frame just drawn, then waits out the rest of the frame's time
    // at the target frame rate.
    virtual void Present() = 0;
    // The canvas in pixels (on a high-DPI screen larger than the window's size).
    virtual ScreenSize drawableSize() const = 0;
    virtual bool paused() const = 0;
    virtual void ToggleFullscreen() = 0;

    // Waits for the display's refresh before showing a frame; false when the
    // driver refuses.
    virtual bool SetVsync(bool on) = 0;
    // 0 leaves the pace to vsync alone.
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 0; }
    int targetFrameRate() const { return targetFrameRate_; }

    void OnLifecycle(LifecycleListener listener) { listeners_.push_back(std::move(listener)); }
    // A file dragged from the desktop and dropped onto the window, during Pump.
    void OnFileDropped(DropListener listener) { dropListeners_.push_back(std::move(listener)); }

  protected:
    void Notify(Lifecycle event) {
        for (const auto& listener : listeners_) listener(event);
    }
    void NotifyDrop(const std::string& path) {
        for (const auto& listener : dropListeners_) listener(path);
    }

  private:
    std::vector<LifecycleListener> listeners_;
    std::vector<DropListener> dropListeners_;
    int targetFrameRate_ = 0;
};

}  // namespace engine
