#pragma once
// The UI part of a render frame: CollectDrawList's graphics in order, turned
// into screen-pixel images and glyph runs (origin at the bottom left, like the
// touch list). Text is laid out by the same TextSystem measure that sizes it
// headless, so what is drawn matches what layouts computed.
//
// The key focus (EventSystem::focusVisible) is drawn as a neon outline right
// after the focused control's own graphics, so whatever is drawn over the
// control covers its outline too. Its thickness follows the canvas scale.

#include "engine/render/render_frame.h"
#include "engine/ui/draw_list.h"

namespace engine {

class Scene;

struct FocusOutline {
    // Canvas units: the gap between the control and the line, the line, and its glow.
    static constexpr float kGap = 6.0f;
    static constexpr float kLine = 4.0f;
    static constexpr float kGlow = 8.0f;
    static constexpr Color kColor{0.25f, 1.0f, 0.95f, 1.0f};
    static constexpr float kGlowAlpha = 0.3f;
};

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
