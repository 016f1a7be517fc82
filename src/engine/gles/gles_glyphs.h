#pragma once
// Glyphs rasterised with FreeType from the font files the UI measures with,
// packed into one RGBA atlas texture (white, coverage in alpha) in shelves.
// A glyph is rasterised once per font file and whole pixel size; when the
// atlas fills up it starts over (with one log line) and the frame's glyphs
// are packed again.

#include <GLES3/gl3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/math/math.h"

namespace engine {

struct AtlasGlyph {
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    Vec2 offset{0.0f};  // of the bitmap's top-left from the pen, pixels, y up
    Vec2 size{0.0f};    // pixels
};

class GlyphAtlas {
  public:
    static constexpr int kSide = 1024;

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    void Create();
    void Release();
    GLuint texture() const { return texture_; }
    // The middle of the atlas's opaque white corner.
    static Vec2 whiteUv() { return Vec2(1.0f / kSide); }

    // Null for a glyph that the font cannot give; bound to the atlas texture
    // until the next Find that restarts the atlas (generation() changes).
    const AtlasGlyph* Find(const std::filesystem::path& font, int pixelSize, char32_t c);
    uint64_t generation() const { return generation_; }

  private:
    struct Face;
    Face* FaceFor(const std::filesystem::path& font);
    bool Place(int width, int height, int& x, int& y);
    void Restart();

    struct Key {
        const void* face;
        int size;
        char32_t c;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>{}(k.face) ^ (static_cast<size_t>(k.size) << 21) ^
                   (static_cast<size_t>(k.c) * 0x9E3779B1u);
        }
    };

    void* library_ = nullptr;
    std::map<std::filesystem::path, std::unique_ptr<Face>> faces_;
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
    GLuint texture_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace engine
