// The least a window of the game costs: the game's own SDL window and OpenGL
// ES 3 context, cleared and presented for a number of frames, then closed.
// The memory benchmarks run it as a child process beside the game, so both
// pay for the same driver, display connection and rasteriser threads.
//   tempolane_bare_window [frames] [WxH]

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/sdl/sdl_window.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    engine::SdlWindowOptions options{.vsync = false, .allowOffscreen = true};
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &options.width, &options.height) != 2) {
        std::fprintf(stderr, "usage: tempolane_bare_window [frames] [WxH]\n");
        return 2;
    }
    std::unique_ptr<engine::Window> window = engine::OpenSdlWindow(options);
    if (!window) return 3;
    engine::TouchInput touches;
    engine::KeyInput keys;
    for (int i = 0; i < frames && window->Pump(touches, keys); ++i) {
        glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window->Present();
        if (i == 0) std::fprintf(stderr, "[info] the first frame is shown\n");
    }
    return 0;
}
