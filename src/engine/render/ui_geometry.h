#pragma once
// The triangles of a UI image, shared by every device: a plain quad, a
// linear or radial fill cut from it, or the nine pieces of a nine-slice
// sprite. Three vertices a triangle, appended in screen pixels.

#include <vector>

#include "engine/math/math.h"
#include "engine/render/render_frame.h"

namespace engine {

struct UiVertex {
    Vec2 position{0.0f};
    Vec2 uv{0.0f};
    Color color = Color::White();
};

// Appends nothing for an empty fill.
void AppendImageTriangles(const UiImage& image, std::vector<UiVertex>& out);

}  // namespace engine
