#pragma once
// A hidden 540x960 window with a current OpenGL ES 3 context, made once per
// process (on a private Xvfb when there is no display), for the benchmarks
// that draw.

#if defined(TEMPOLANE_HAS_GLES) && defined(TEMPOLANE_HAS_SDL)
#include <SDL.h>

#include <cstdlib>

#include "support/virtual_display.h"
#define TEMPOLANE_BENCH_GL 1

namespace benchgl {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    static GlWindow& Get() {
        static GlWindow w = Open();
        return w;
    }
    static GlWindow Open() {
        GlWindow w;
        if (!getenv("DISPLAY") && !tempolane::test::VirtualDisplay::Ensure()) return w;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return w;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        w.window = SDL_CreateWindow("Tempo Lane bench", 0, 0, kWidth, kHeight,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (w.window) w.context = SDL_GL_CreateContext(w.window);
        if (w.context) SDL_GL_SetSwapInterval(0);
        return w;
    }
    bool ok() const { return context != nullptr; }
    // The window, and so the default framebuffer, at the size a figure is measured at.
    void Size(int width, int height) const {
        SDL_SetWindowSize(window, width, height);
        SDL_GL_SwapWindow(window);
    }
};

}  // namespace benchgl
#endif
