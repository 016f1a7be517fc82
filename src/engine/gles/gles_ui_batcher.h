#pragma once
// The UI over everything: every image and glyph of the frame in one vertex
// buffer, drawn in batches of one texture and clip. Glyphs come from the
// glyph atlas; plain colours sample its white corner so they batch with text.

#include <GLES3/gl3.h>

#include <optional>
#include <vector>

#include "engine/gles/gles_glyphs.h"
#include "engine/gles/gles_programs.h"
#include "engine/gles/gles_resources.h"
#include "engine/render/render_device.h"
#include "engine/render/render_frame.h"
#include "engine/render/ui_geometry.h"

namespace engine {

class UiBatcher {
  public:
    UiBatcher(GpuResources& resources, const Programs& programs)
        : resources_(resources), programs_(programs) {}
    void Create();
    void Release();

    void Draw(const UiFrame& ui, int width, int height, RenderDevice::FrameStats& stats);

  private:
    struct Batch {
        GLuint texture = 0;
        std::optional<PixelRect> clip;
        uint32_t first = 0;
        uint32_t count = 0;
    };

    void Build(const UiFrame& ui);
    GLuint AppendImage(const UiImage& image);
    void AppendText(const UiFrame& ui, const UiText& text);
    void AddToBatch(GLuint texture, const std::optional<PixelRect>& clip, uint32_t first);

    GpuResources& resources_;
    const Programs& programs_;
    GlyphAtlas atlas_;
    GLuint vao_ = 0, buffer_ = 0;
    // Reused every frame, so a steady frame allocates nothing.
    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
};

}  // namespace engine
