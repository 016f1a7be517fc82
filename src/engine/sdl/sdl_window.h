#pragma once
// The SDL2 window with a current OpenGL ES 3 context: portrait 540x960 by
// default, resizable, high-DPI aware (the drawable's pixels set the canvas),
// F11 toggles desktop fullscreen. Game controllers are opened as they are
// plugged in.

#include <memory>
#include <string>

#include "engine/window/window.h"

namespace engine {

struct SdlWindowOptions {
    std::string title = "Tempo Lane";
    int width = 540;
    int height = 960;
    bool vsync = true;
    // A window that is never shown (tests, screenshots on a headless server).
    bool hidden = false;
    // Without a display, draw into SDL's offscreen surface instead of failing
    // (a screenshot on a server); a window to play in needs a display.
    bool allowOffscreen = false;
};

// Null, with one log line, when SDL has no video device or no GLES 3 context.
std::unique_ptr<Window> OpenSdlWindow(const SdlWindowOptions& options = {});

}  // namespace engine
