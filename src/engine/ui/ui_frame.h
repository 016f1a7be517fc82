#pragma once
// The UI part of a render frame: CollectDrawList's graphics in order, turned
// into screen-pixel images and glyph runs (origin at the bottom left, like the
// touch list). Text is laid out by the same TextSystem measure that sizes it
// headless, so what is drawn matches what layouts computed.

#include "engine/render/render_frame.h"

namespace engine {

class Scene;

void ExtractUi(Scene& scene, UiFrame& ui);

}  // namespace engine
