#pragma once
// The OpenGL ES 3 render device: draws a RenderFrame into the current
// context's default framebuffer. Needs a current GLES 3 context (a window's);
// the caller presents the frame afterwards, and reads pixels (ReadPixels)
// before presenting.
//
// Per camera the world pass (gles_world_pass.h) draws into the frame targets
// (gles_frame_targets.h): multisampled for smooth edges, then resolved and
// given its glow; then the UI batcher (gles_ui_batcher.h) draws the UI over
// everything. A screenshot reads the same picture the window shows.

#include <memory>
#include <vector>

#include "engine/gles/gles_programs.h"
#include "engine/render/render_device.h"

namespace engine {

struct GlesOptions {
    // 4: smooth edges by 4x multisampling where the driver offers it, else
    // none; 1: none.
    int samples = 4;
    // The glow of bright surfaces; its strength is the frame's look.
    bool glow = true;
    // Swap built-in shader programs by name ("World", "WorldEffects",
    // "Billboard", "Skybox", "UI", "GlowBright", "GlowDown",
    // "Composite", "Fallback"), for tools and tests.
    std::vector<ShaderSource> replacements;
};

// Null, with one log line, when the current context is not OpenGL ES 3 or
// the device's setup fails. Every program is compiled and run once here, so
// the first frame does not pay for it.
std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize drawable, GlesOptions options);
std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize drawable,
                                               std::vector<ShaderSource> replacements = {});

// The multisampling the device draws with (1: none), for tests and the log.
int GlesSamples(const RenderDevice& device);

}  // namespace engine
