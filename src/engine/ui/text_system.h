#pragma once
// Where UI text gets its fonts and its measures: finds the font files in a
// list of folders (by default where Debian's fonts-dejavu-core puts DejaVu
// Sans), measures runs of UTF-8 text and breaks them into lines. When no font
// file is found it says so once and measures with an approximate fixed width,
// so text still lays out.
//
// One text system serves the process (fonts are read-only data shared by
// every engine); main thread only. Tests that move the search path put the
// default back (ResetSearchPaths).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"

namespace engine {

enum class FontStyle { Regular = 0, Bold = 1 };

struct TextStyle {
    float size = 14.0f;  // canvas units per em
    FontStyle fontStyle = FontStyle::Regular;
    float lineSpacing = 1.0f;  // multiplies the font's line height
};

struct TextLine {
    std::string text;  // UTF-8, without the break that ended it
    float width = 0.0f;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0.0f;  // baseline to baseline, spacing included
    float ascent = 0.0f;      // top of a line to its baseline
    float width = 0.0f;       // of the widest line
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

class TextSystem {
  public:
    static constexpr std::string_view kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";
    static constexpr std::string_view kRegularFile = "DejaVuSans.ttf";
    static constexpr std::string_view kBoldFile = "DejaVuSans-Bold.ttf";
    // The approximate measure without a font: per em.
    static constexpr float kApproxAdvance = 0.6f;
    static constexpr float kApproxLineHeight = 1.2f;
    static constexpr float kApproxAscent = 0.95f;

    static TextSystem& Shared();

    TextSystem();
    // Folders searched in order for the font files; forgets the fonts found so far.
    void SetSearchPaths(std::vector<std::filesystem::path> folders);
    void ResetSearchPaths();
    const std::vector<std::filesystem::path>& searchPaths() const { return searchPaths_; }
    // Changes whenever the fonts may have changed, so cached measures know to redo.
    uint64_t generation() const { return generation_; }

    // The font of a style, found on first use; bold falls back to regular.
    // Null when no folder holds the regular file (a warning says so, once).
    std::shared_ptr<const Font> font(FontStyle style);

    float Advance(char32_t c, float size, FontStyle style);
    float LineHeight(float size, FontStyle style);
    float Ascent(float size, FontStyle style);
    // Width of one line of text (line breaks are measured as nothing).
    float MeasureWidth(std::string_view utf8, float size, FontStyle style = FontStyle::Regular);

    // Lines at explicit breaks ("\n", "\r\n") and, with a wrap width, wherever
    // the next word would pass it: after spaces, around wide (East Asian)
    // characters, and inside a word that alone is too wide. Spaces at a
    // wrapped break are dropped.
    TextLayout Layout(std::string_view utf8, const TextStyle& style,
                      std::optional<float> wrapWidth = std::nullopt);

  private:
    struct Slot {
        bool searched = false;
        std::shared_ptr<Font> font;
    };
    std::shared_ptr<Font> Find(std::string_view fileName);

    std::vector<std::filesystem::path> searchPaths_;
    Slot slots_[2];
    uint64_t generation_ = 0;
};

}  // namespace engine
