#pragma once
// A hidden SDL window with a current OpenGL ES 3 context on the test
// process's private X display, for the device tests. ok() is false (with a
// reason) when the display or the context cannot be had; tests then skip.

#include <SDL.h>

#include <string>

#include "support/virtual_display.h"

namespace glestest {

class GlContext {
  public:
    GlContext(int width, int height) {
        if (!tempolane::test::VirtualDisplay::Ensure()) {
            reason_ = "Xvfb is not available";
            return;
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            reason_ = std::string("SDL video: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("gles test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            reason_ = std::string("SDL window: ") + SDL_GetError();
            return;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            reason_ = std::string("GLES 3 context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window_, context_);
    }
    ~GlContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        // SDL's video stays up for the process: quitting it unloads the GL
        // driver, and the leak checker could then not name the driver's
        // own leftovers (which lsan_suppressions.cpp leaves out).
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& reason() const { return reason_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string reason_;
};

}  // namespace glestest
