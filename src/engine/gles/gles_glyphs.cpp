/*
 * Turns characters into textured glyphs on demand: FreeType renders the coverage, a shelf packer
 * finds room in a single texture, and a map remembers each result by face, size and character.
 * Create has to run before Find, which needs both the FreeType library and the texture. A lookup
 * that misses goes from the font's cached face through rendering and placing to the upload. When
 * no room is left the map and the shelves are reset and the generation goes up, which tells
 * callers that the coordinates they hold are stale.
 */
#include "engine/gles/gles_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "engine/log/log.h"

namespace engine {

struct GlyphAtlas::Face {
    // Stays null when the font could not be opened.
    FT_Face face = nullptr;
    int size = 0;  // the pixel size last set
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {
constexpr int kPadding = 1;
// A larger glyph would take a good part of the atlas; draw such text at this size.
constexpr int kLargestSize = 160;
constexpr int kFirstFree = 3;  // past the white corner
}  // namespace

GlyphAtlas::GlyphAtlas() = default;

GlyphAtlas::~GlyphAtlas() {
    // The faces go first, because FT_Done_FreeType also destroys faces still open and ~Face would
    // then close them a second time.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void GlyphAtlas::Create() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log::Error("Render: FreeType did not start; UI text is not drawn");
    } else {
        library_ = library;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // White with the coverage as alpha, two bytes a pixel: half the memory of
    // RGBA for the same samples. (Swizzling one red byte would be leaner, but
    // WebGL has no texture swizzle.)
    std::vector<uint8_t> clear(static_cast<size_t>(kSide) * kSide * 2, 0);
    for (size_t i = 0; i < clear.size(); i += 2) clear[i] = 255;
    // A 2x2 opaque corner that plain-colour UI quads sample, so they batch with text.
    for (size_t row = 0; row < 2; ++row)
        for (size_t col = 0; col < 2; ++col) clear[(row * kSide + col) * 2 + 1] = 255;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kSide, kSide, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    shelfX_ = kFirstFree;
}

void GlyphAtlas::Release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    glyphs_.clear();
}

// A font that fails to open is stored too, with a null face, so its warning is logged once and the
// file is not tried again. The returned address serves as part of the glyph key; it holds while
// the map grows, since the map owns the face through a pointer.
GlyphAtlas::Face* GlyphAtlas::FaceFor(const std::filesystem::path& font) {
    if (!library_) return nullptr;
    auto it = faces_.find(font);
    if (it != faces_.end()) return it->second.get();
    auto face = std::make_unique<Face>();
    if (FT_New_Face(static_cast<FT_Library>(library_), font.c_str(), 0, &face->face) != 0) {
        Log::Warning("Render: cannot open font " + font.string() + "; its text is not drawn");
        face->face = nullptr;
    }
    Face* raw = face.get();
    faces_.emplace(font, std::move(face));
    return raw;
}

// Fills a shelf from left to right, then opens the next below the tallest glyph so far. With
// shelfX_ 1000, shelfY_ 0 and shelfHeight_ 20, a glyph 30 wide would end at 1030, past 1024, so it
// lands at (0, 21).
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    if (width > kSide || height > kSide) return false;
    if (shelfX_ + width > kSide) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height > kSide) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

void GlyphAtlas::Restart() {
    Log::Info("Render: the glyph atlas is full; starting it over");
    glyphs_.clear();
    // The texture keeps its pixels, so packing again starts to the right of the white corner.
    shelfX_ = kFirstFree;
    shelfY_ = 0;
    shelfHeight_ = 0;
    ++generation_;
}

const AtlasGlyph* GlyphAtlas::Find(const std::filesystem::path& font, int pixelSize, char32_t c) {
    Face* face = FaceFor(font);
    if (!face || !face->face) return nullptr;
    // A request for 400 is rendered at 160, and the offset and size returned are those of the 160
    // pixel glyph.
    const int size = std::clamp(pixelSize, 1, kLargestSize);
    const Key key{face, size, c};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    if (face->size != size) {
        FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(size));
        face->size = size;
    }
    if (FT_Load_Char(face->face, c, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_Bitmap& bitmap = face->face->glyph->bitmap;
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    AtlasGlyph glyph;
    glyph.offset = {static_cast<float>(face->face->glyph->bitmap_left),
                    static_cast<float>(face->face->glyph->bitmap_top)};
    glyph.size = {static_cast<float>(w), static_cast<float>(h)};
    // A blank such as a space has no bitmap: it takes no room but is still cached.
    if (w > 0 && h > 0) {
        int x = 0, y = 0;
        if (!Place(w, h, x, y)) {
            Restart();
            if (!Place(w, h, x, y)) return nullptr;
        }
        std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 2, 255);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                texels[(static_cast<size_t>(row) * w + col) * 2 + 1] =
                    bitmap.buffer[row * bitmap.pitch + col];
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Rows are packed tightly: a glyph 5 wide has 10 bytes a row, where the default alignment
        // of 4 would step 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                        texels.data());
        const float side = static_cast<float>(kSide);
        glyph.uvMin = Vec2(static_cast<float>(x), static_cast<float>(y)) / side;
        glyph.uvMax = Vec2(static_cast<float>(x + w), static_cast<float>(y + h)) / side;
    }
    // The pointer survives later insertions, as unordered_map does not move its elements, but not
    // a clear of the map.
    return &glyphs_.emplace(key, glyph).first->second;
}

}  // namespace engine
