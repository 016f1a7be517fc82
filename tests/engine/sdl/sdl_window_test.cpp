// The SDL window under a private X display: its canvas, and the events that
// reach Pump through SDL's own queue (a close, minimise and restore, a focus
// loss while keys are held).

#include "engine/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/virtual_display.h"

namespace {

using engine::Lifecycle;

// The rest of the event stays zero, windowID included, so these tests rely on Pump acting on
// window events without matching the id. SDL_PushEvent copies the event into the queue, so the
// local may go out of scope before Pump reads it.
void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

TEST(SdlWindow, PumpHandsOnLifecycleChangesOnceAndStopsAfterTheClose) {
    if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "Xvfb is not available";
    auto window = engine::OpenSdlWindow({.vsync = false});
    ASSERT_TRUE(window) << "a GLES 3 window opens under Xvfb";
    // The config above sets only vsync, so 540 by 960 is the default size.
    EXPECT_EQ(window->drawableSize(), (engine::ScreenSize{540, 960}));
    std::vector<Lifecycle> seen;
    window->OnLifecycle([&seen](Lifecycle event) { seen.push_back(event); });
    engine::TouchInput touches;
    engine::KeyInput keys;
    ASSERT_TRUE(window->Pump(touches, keys));
    seen.clear();  // whatever the display said about the new window

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LEFT;
    SDL_PushEvent(&key);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // The second minimise is a deliberate duplicate: the expected list below holds a single Paused
    // for the two.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(window->Pump(touches, keys));
    EXPECT_TRUE(window->paused());
    // Restore and focus loss go through one Pump, so their order in the list also shows that
    // events are handed on in queue order.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(window->Pump(touches, keys));
    EXPECT_FALSE(window->paused());
    keys.BeginFrame();
    EXPECT_FALSE(keys.held(engine::Key::Left)) << "a focus loss lets go of the keys";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->Pump(touches, keys));
    // The queue holds no second quit here, so the false result must come from remembered state,
    // and the listener must not hear Quit again.
    EXPECT_FALSE(window->Pump(touches, keys));
    const std::vector<Lifecycle> expected{Lifecycle::Paused, Lifecycle::Resumed,
                                          Lifecycle::FocusLost, Lifecycle::Quit};
    EXPECT_EQ(seen, expected);
}

TEST(SdlWindow, AFileDroppedOnTheWindowReachesItsListenersByPath) {
    if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "Xvfb is not available";
    auto window = engine::OpenSdlWindow({.vsync = false});
    ASSERT_TRUE(window);
    std::vector<std::string> dropped;
    window->OnFileDropped([&dropped](const std::string& path) { dropped.push_back(path); });
    engine::TouchInput touches;
    engine::KeyInput keys;
    ASSERT_TRUE(window->Pump(touches, keys));
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    // SDL hands out dropped paths from its own allocator and the receiver releases them with
    // SDL_free, so a string literal here would be an invalid free. The space in the path shows
    // that it arrives whole.
    drop.drop.file = SDL_strdup("/home/player/Music/my song.flac");  // freed by the window
    SDL_PushEvent(&drop);
    ASSERT_TRUE(window->Pump(touches, keys));
    EXPECT_EQ(dropped, std::vector<std::string>{"/home/player/Music/my song.flac"});
}

// Under a bare X server (no window manager) nothing restores the window's size
// when it leaves fullscreen: the window must ask for it again itself.
TEST(SdlWindow, FullscreenAndBackRestoresTheWindowsOwnSize) {
    if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "Xvfb is not available";
    // The size differs from the 540 by 960 default, so a window that came back at its default
    // instead of its own size would fail the last check.
    auto window = engine::OpenSdlWindow({.width = 600, .height = 700, .vsync = false});
    ASSERT_TRUE(window);
    engine::TouchInput touches;
    engine::KeyInput keys;
    // A resize under X takes effect some time after the request, and its events need pumping. This
    // pumps up to 100 times with 10 ms pauses, about a second, and returns whatever size it ended
    // on, so a resize that never comes fails the comparison instead of hanging the test.
    auto settle = [&](engine::ScreenSize wanted) {
        for (int i = 0; i < 100 && window->drawableSize() != wanted; ++i) {
            window->Pump(touches, keys);
            SDL_Delay(10);
        }
        return window->drawableSize();
    };
    EXPECT_EQ(settle({600, 700}), (engine::ScreenSize{600, 700}));
    // The desktop size is asked for at run time, which keeps the test independent of the virtual
    // screen's dimensions.
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    window->ToggleFullscreen();
    EXPECT_EQ(settle({desktop.w, desktop.h}), (engine::ScreenSize{desktop.w, desktop.h}));
    window->ToggleFullscreen();
    EXPECT_EQ(settle({600, 700}), (engine::ScreenSize{600, 700}));
}

}  // namespace
