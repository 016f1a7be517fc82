#pragma once
// The OpenGL ES 3 render device: draws a RenderFrame into the current
// context's default framebuffer. Needs a current GLES 3 context (a window's);
// the caller presents the frame afterwards, and reads pixels (ReadPixels)
// before presenting.
//
// Per camera: the clear its flags ask for, opaque meshes grouped by shader,
// texture and mesh and drawn instanced (each instance carries its own
// matrix, colour, rim, emission, flare colour and bend), the sky behind them, then transparent
// meshes, particles and trails back to front with blending; then the UI over everything in one
// vertex buffer, batched by texture and clip.
//
// Material parameters it reads: "_MainTex", "_Color", "_SwerveX",
// "_SwerveY", "_RimColor", "_RimPower", "_EmissionColor", "_PulseColor" (glows
// by it times the frame's pulse), "_Additive" (1:
// additive blending), "_Filter" (0 nearest, 1 bilinear, the default, 2
// trilinear) and "_Wrap" (0 repeat, 1 clamp); for the sky "_Tint" (or "_Color"), "_MainTex"
// (an equirectangular image) or "_TopColor"/"_HorizonColor"/"_BottomColor".
// "Car" and "CarRim" surfaces are lit by a key light and the ambient light.

#include <memory>
#include <vector>

#include "engine/gles/gles_programs.h"
#include "engine/render/render_device.h"

namespace engine {

// Null, with one log line, when the current context is not OpenGL ES 3 or
// the device's setup fails. `replacements` swap built-in shader programs by
// name ("World", "WorldEffects", "Billboard", "Skybox", "UI", "Fallback"), for tools and tests.
std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize drawable,
                                               std::vector<ShaderSource> replacements = {});

}  // namespace engine
