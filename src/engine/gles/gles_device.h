#pragma once
// The OpenGL ES 3 render device: draws a RenderFrame into the current
// context's default framebuffer. Needs a current GLES 3 context (a window's);
// the caller presents the frame afterwards, and reads pixels (ReadPixels)
// before presenting.
//
// Per camera the world pass (gles_world_pass.h) draws into the frame targets
// (gles_frame_targets.h); the final pass onto the window smooths the world's
// edges (or resolves its multisamples) and adds its glow; then the UI batcher
// (gles_ui_batcher.h) draws the UI over everything. A screenshot reads the
// same picture the window shows.

#include <memory>
#include <vector>

#include "engine/gles/gles_programs.h"
#include "engine/render/render_device.h"
#include "engine/render/render_settings.h"

namespace engine {

struct GlesOptions {
    AntiAliasing antiAliasing = AntiAliasing::EdgeFilter;
    // How many samples multisampling asks for; where the driver has fewer it
    // takes those, where it has none edges are drawn as they fall.
    int samples = 4;
    // The glow of bright surfaces; its strength is the frame's look.
    bool glow = true;
    // Swap built-in shader programs by name ("World", "WorldEffects",
    // "Billboard", "Skybox", "UI", "GlowBright", "GlowDown", "Composite",
    // "EdgeFilter", "CompositeEdges", "Fallback"), for tools and tests.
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
// Whether the device smooths edges with the filter over the finished picture.
bool GlesFiltersEdges(const RenderDevice& device);

}  // namespace engine
