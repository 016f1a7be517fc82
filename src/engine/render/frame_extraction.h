#pragma once
// Fills a RenderFrame from the scene: every active, enabled camera in depth
// order, with the mesh renderers, world sprites, particle systems and trails
// it sees (inactive objects and those waiting to be destroyed left out),
// opaque ones front to back and transparent ones back to front, and the
// scene-wide look from the render settings. The frame's lists are cleared
// and refilled, so a steady frame allocates nothing.
//
// A material draws transparent when its shader is "Particle", "Trail" or
// "UI", when its "_Color" alpha is below 1, or when its "_Transparent" float is 1.

#include "engine/render/render_device.h"
#include "engine/render/render_frame.h"

namespace engine {

class Scene;
struct RenderSettings;

bool IsTransparent(const Material& material);

// Items of one shader, main texture and mesh get one key, whatever their
// place: a device draws them in one call, with each item's own colours and
// bend as per-instance data. `texture` overrides the material's "_MainTex".
uint64_t BatchKey(const Material* material, const Mesh* mesh, const Texture* texture);

void ExtractFrame(Scene& scene, const RenderSettings& settings, ScreenSize screen,
                  RenderFrame& frame);

}  // namespace engine
