#pragma once
// The UI part of a render frame: CollectDrawList's graphics in order, turned
// into screen-pixel images and glyph runs (origin at the bottom left, like the
// touch list). Text is laid out by the same TextSystem measure that sizes it
// headless, so what is drawn matches what layouts computed.

#include "engine/render/render_frame.h"
#include "engine/ui/draw_list.h"

namespace engine {

class Scene;

// Keeps the draw list's storage between frames, so a steady UI allocates nothing.
class UiFrameExtractor {
  public:
    void Extract(Scene& scene, UiFrame& ui);

  private:
    DrawListBuilder drawList_;
};

// One extraction with storage of its own (tests, tools).
void ExtractUi(Scene& scene, UiFrame& ui);

}  // namespace engine
