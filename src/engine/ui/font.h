#pragma once
// One typeface file opened with FreeType, for measuring text. Metrics are read
// in font units and scaled to the size asked for, so measures do not depend on
// pixel hinting and hold at any canvas scale. A renderer opens the same file
// (file()) to rasterise glyphs.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class Font {
  public:
    // Null, with a warning naming the file, when FreeType cannot open it or it is not scalable.
    static std::shared_ptr<Font> Open(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::filesystem::path& file() const { return file_; }
    const std::string& familyName() const { return family_; }

    bool HasGlyph(char32_t c) const;
    // Horizontal advance of `c` at `size` units per em. A character the font
    // lacks takes the fallback advance.
    float Advance(char32_t c, float size) const;
    // What a missing character measures: a full em for wide (East Asian)
    // characters, whose glyphs are square, else the advance of the font's
    // missing-glyph box.
    float FallbackAdvance(char32_t c, float size) const;

    // Baseline to baseline, from the font's own line spacing.
    float LineHeight(float size) const { return Scale(lineGapUnits_, size); }
    // Above and below the baseline (both positive).
    float Ascent(float size) const { return Scale(ascentUnits_, size); }
    float Descent(float size) const { return Scale(descentUnits_, size); }

  private:
    struct Face;
    Font(std::filesystem::path file, std::unique_ptr<Face> face);
    float Scale(int32_t units, float size) const {
        return static_cast<float>(units) * size / static_cast<float>(unitsPerEm_);
    }
    int32_t AdvanceUnits(char32_t c) const;

    std::filesystem::path file_;
    std::unique_ptr<Face> face_;
    std::string family_;
    int32_t unitsPerEm_ = 2048;
    int32_t ascentUnits_ = 0;
    int32_t descentUnits_ = 0;
    int32_t lineGapUnits_ = 0;
    int32_t missingUnits_ = 0;
    // Advances by code point; -1 for a character the font lacks.
    mutable std::unordered_map<char32_t, int32_t> advances_;
};

}  // namespace engine
