/*
 * Turns a frame's UI items into one list of triangles and draws it in item order. Build walks the
 * items, AppendImage or AppendText adds their vertices, and AddToBatch records the added stretch
 * as a new batch or extends the last one. Draw then uploads all vertices at once and issues one
 * call per batch. Create must come first, as it makes the atlas and the vertex layout that drawing
 * relies on.
 */
#include "engine/gles/gles_ui_batcher.h"

#include <algorithm>
#include <cmath>

#include "engine/gles/gles_world_pass.h"

namespace engine {
namespace {

bool SameClip(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height);
}

void Scissor(const std::optional<PixelRect>& clip) {
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // The corner is truncated and the size rounded, so a width of 20.5 gives 21. A negative size
    // becomes 0, which draws nothing, where glScissor would raise an error.
    glScissor(static_cast<GLint>(clip->x), static_cast<GLint>(clip->y),
              static_cast<GLsizei>(std::max(clip->width, 0.0f) + 0.5f),
              static_cast<GLsizei>(std::max(clip->height, 0.0f) + 0.5f));
}

}  // namespace

void UiBatcher::Create() {
    atlas_.Create();
    vao_ = MakeVertexLayout(buffer_, sizeof(UiVertex), 2, offsetof(UiVertex, position),
                            offsetof(UiVertex, uv), offsetof(UiVertex, color));
}

void UiBatcher::Release() {
    atlas_.Release();
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    buffer_ = vao_ = 0;
}

void UiBatcher::Draw(const UiFrame& ui, int width, int height, RenderDevice::FrameStats& stats) {
    if (ui.items.empty()) return;
    // Runs before the draw state is set, because looking up an image's texture may upload it and
    // change the texture binding.
    Build(ui);
    if (vertices_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha takes the source at full weight so coverage adds up: 0.5 over an opaque 1 gives 0.5 +
    // 0.5 = 1, while GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Program& p = programs_.Get(ProgramKind::Ui);
    glUseProgram(p.id);
    glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(p.mainTex, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, resources_.Sampler({1, 1}));
    for (const Batch& batch : batches_) {
        Scissor(batch.clip);
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first),
                     static_cast<GLsizei>(batch.count));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(batch.count / 3);
    }
    // The scissor test also limits glClear, so leaving it on would clip the next clear.
    glDisable(GL_SCISSOR_TEST);
}

void UiBatcher::Build(const UiFrame& ui) {
    // A restart of the atlas mid-way moves glyphs placed earlier; build once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t generation = atlas_.generation();
        vertices_.clear();
        batches_.clear();
        for (const UiItem& item : ui.items) {
            const auto first = static_cast<uint32_t>(vertices_.size());
            GLuint texture = atlas_.texture();
            if (item.kind == UiItemKind::Image) {
                texture = AppendImage(ui.images[item.index]);
            } else {
                AppendText(ui, ui.texts[item.index]);
            }
            AddToBatch(texture, item.clip, first);
        }
        // An unchanged generation means the uvs written in this pass still hold. The second pass
        // is kept either way, which bounds the work.
        if (atlas_.generation() == generation) return;
    }
}

GLuint UiBatcher::AppendImage(const UiImage& image) {
    const size_t first = vertices_.size();
    AppendImageTriangles(image, vertices_);
    if (image.texture) return resources_.Texture(image.texture);
    for (size_t i = first; i < vertices_.size(); ++i) vertices_[i].uv = GlyphAtlas::whiteUv();
    return atlas_.texture();
}

void UiBatcher::AppendText(const UiFrame& ui, const UiText& text) {
    if (!text.fontFile) return;
    const int size = static_cast<int>(text.pixelSize + 0.5f);
    for (uint32_t i = text.firstGlyph; i < text.firstGlyph + text.glyphCount; ++i) {
        const UiGlyph& g = ui.glyphs[i];
        const AtlasGlyph* glyph = atlas_.Find(*text.fontFile, size, g.codepoint);
        if (!glyph || glyph->size.x <= 0.0f) continue;
        // The pen is rounded to whole pixels before the offset is added, and y grows upwards. Pen
        // (10.4, 20.6) with offset (1, 12) and size (8, 12) gives a top left of (11, 33), so lo is
        // (11, 21) and hi is (19, 33).
        const Vec2 topLeft(std::round(g.pen.x) + glyph->offset.x,
                           std::round(g.pen.y) + glyph->offset.y);
        const Vec2 lo(topLeft.x, topLeft.y - glyph->size.y);
        const Vec2 hi(topLeft.x + glyph->size.x, topLeft.y);
        auto v = [&](Vec2 at, Vec2 uv) { vertices_.push_back({at, uv, text.color}); };
        v(lo, {glyph->uvMin.x, glyph->uvMax.y});
        v({lo.x, hi.y}, glyph->uvMin);
        v(hi, {glyph->uvMax.x, glyph->uvMin.y});
        v(lo, {glyph->uvMin.x, glyph->uvMax.y});
        v(hi, {glyph->uvMax.x, glyph->uvMin.y});
        v({hi.x, lo.y}, glyph->uvMax);
    }
}

void UiBatcher::AddToBatch(GLuint texture, const std::optional<PixelRect>& clip, uint32_t first) {
    const auto count = static_cast<uint32_t>(vertices_.size()) - first;
    if (count == 0) return;
    // Only the last batch may grow; joining an older one would draw this item beneath those in
    // between. An image, a text and the same image again make three batches.
    if (!batches_.empty() && batches_.back().texture == texture &&
        SameClip(batches_.back().clip, clip)) {
        batches_.back().count += count;
        return;
    }
    batches_.push_back({texture, clip, first, count});
}

}  // namespace engine
