/*
 * Opens an SDL window with an OpenGL ES 3 context and runs it as the engine's Window. Each Pump
 * drains SDL's queue through Handle, which lets the SdlEventTranslator feed the input objects and
 * then acts on the Outcome: sizes, fullscreen, pause, close and notifications. Present swaps the
 * buffers and, outside the browser, holds the frame rate. The translator converts mouse positions
 * with sizes cached here, so UpdateGeometry must follow every change of size.
 */
#include "engine/sdl/sdl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/log/log.h"
#include "engine/sdl/sdl_events.h"
#include "engine/window/frame_pacer.h"

namespace engine {

namespace {

// Started together by OpenSdlWindow and, when opening fails later on, quit together.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

// Owns the SDL window, the GL context and the open controllers, and releases them in its
// destructor.
class SdlWindow final : public Window {
  public:
    SdlWindow(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
        // The translator needs the sizes before the first event, or its positions would be wrong.
        UpdateGeometry();
        // Controllers plugged in before the window opened arrive as added events too.
    }

    ~SdlWindow() override {
        // Controllers are closed while their subsystem still runs, and the context goes before the
        // window it was made for.
        for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        // SDL's video stays up until the process ends: quitting it unloads the GL
        // driver, whose own allocations would then outlive their library.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Returns false once a quit has been handled; events still queued behind the quit are left
    // unread.
    bool Pump(TouchInput& touches, KeyInput& keys) override {
        SDL_Event event;
        // A minimised window draws nothing: wait for events instead of spinning.
        // (A hidden page gets no animation frames: the browser waits by itself.)
#ifndef __EMSCRIPTEN__
        if (paused_ && !closed_ && SDL_WaitEventTimeout(&event, 100)) Handle(event, touches, keys);
#endif
        while (!closed_ && SDL_PollEvent(&event)) Handle(event, touches, keys);
        return !closed_;
    }

    void Present() override {
        // Swaps first and sleeps after, so a finished frame is not held back by the pacing.
        SDL_GL_SwapWindow(window_);
#ifndef __EMSCRIPTEN__
        // The browser paces frames by its animation frame and may never be made to sleep.
        pacer_.Wait(targetFrameRate());
#endif
    }

    ScreenSize drawableSize() const override { return drawable_; }
    bool paused() const override { return paused_; }

    void ToggleFullscreen() override {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        // Recorded before the switch, because afterwards SDL reports the fullscreen size. A window
        // of 1280x720 is thus asked for 1280x720 again on leaving.
        if (!full) SDL_GetWindowSize(window_, &windowedSize_.width, &windowedSize_.height);
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            Log::Warning(std::string("fullscreen toggle failed: ") + SDL_GetError());
        // Without a window manager nothing gives the window its size back on leaving
        // fullscreen; with one, this asks for the size it restores anyway.
        else if (full && windowedSize_.width > 0)
            SDL_SetWindowSize(window_, windowedSize_.width, windowedSize_.height);
        // Read at once, without waiting for a resize event, so the next frame and the next mouse
        // position use the current sizes. After a failed toggle it just reads the old ones again.
        UpdateGeometry();
    }

    // False when the driver refuses the interval. It acts on the current GL context, so one must
    // be current on the calling thread.
    bool SetVsync(bool on) override { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

  private:
    // The two sizes differ on high-density displays: a window of 800x600 units may have a drawable
    // of 1600x1200 pixels.
    void UpdateGeometry() {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        drawable_ = {dw, dh};
        translator_.SetGeometry({w, h}, drawable_);
    }

    // The order matters: sizes are updated before the next event is translated, and paused_ and
    // closed_ are set before Notify, so a listener that asks paused() gets the new state.
    void Handle(const SDL_Event& event, TouchInput& touches, KeyInput& keys) {
        // In an added event `which` is a device index, in a removed event an instance id; the two
        // are not interchangeable.
        if (event.type == SDL_CONTROLLERDEVICEADDED) OpenController(event.cdevice.which);
        if (event.type == SDL_CONTROLLERDEVICEREMOVED) CloseController(event.cdevice.which);
        SdlEventTranslator::Outcome outcome = translator_.Translate(event, touches, keys);
        if (outcome.resized) UpdateGeometry();
        if (outcome.toggleFullscreen) ToggleFullscreen();
        if (outcome.quit) closed_ = true;
        if (outcome.lifecycle == Lifecycle::Paused) paused_ = true;
        if (outcome.lifecycle == Lifecycle::Resumed) paused_ = false;
        if (outcome.lifecycle) Notify(*outcome.lifecycle);
        if (outcome.droppedFile) NotifyDrop(*outcome.droppedFile);
    }

    // A joystick without a known controller mapping is skipped without a log line.
    void OpenController(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) {
            Log::Warning(std::string("game controller did not open: ") + SDL_GetError());
            return;
        }
        const char* name = SDL_GameControllerName(controller);
        Log::Info(std::string("game controller connected: ") + (name ? name : "unnamed"));
        controllers_.push_back(controller);
    }

    // Finds the controller by instance id, which stays the same while it is connected. An id that
    // was never opened here matches nothing.
    void CloseController(SDL_JoystickID instance) {
        std::erase_if(controllers_, [instance](SDL_GameController* controller) {
            SDL_Joystick* stick = SDL_GameControllerGetJoystick(controller);
            if (SDL_JoystickInstanceID(stick) != instance) return false;
            // Closed inside the predicate, as the handle is lost once erase_if drops the pointer.
            // The joystick must be read before this, since it belongs to the controller.
            SDL_GameControllerClose(controller);
            Log::Info("game controller disconnected");
            return true;
        });
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    SdlEventTranslator translator_;
    FramePacer pacer_;
    ScreenSize drawable_;
    ScreenSize windowedSize_{0, 0};  // the window's size before it went fullscreen
    std::vector<SDL_GameController*> controllers_;
    bool paused_ = false;
    bool closed_ = false;
};

// A variable that is set but empty counts as no display.
bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#else
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
#endif
}

}  // namespace

// Returns null with a warning on failure, after undoing the steps that had succeeded.
std::unique_ptr<Window> OpenSdlWindow(const SdlWindowOptions& options) {
    if (!HasDisplay()) {
        if (!options.allowOffscreen) {
            Log::Warning("no window: there is no display (DISPLAY and WAYLAND_DISPLAY are unset)");
            return nullptr;
        }
        // Must come before the video subsystem starts, which is when SDL chooses its driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        Log::Warning(std::string("no window: SDL video did not start (") + SDL_GetError() + ")");
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (!window) {
        Log::Warning(std::string("no window: ") + SDL_GetError());
        SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        Log::Warning(std::string("no OpenGL ES 3 context: ") + SDL_GetError());
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    // From here on the SdlWindow owns both handles, and no failure path below has to free them.
    auto opened = std::make_unique<SdlWindow>(window, context);
    // A refused vsync does not fail the opening: Present still paces the frames.
    if (options.vsync && !opened->SetVsync(true))
        Log::Info("vsync is not available; the frame rate is held by sleeping");
    return opened;
}

}  // namespace engine
