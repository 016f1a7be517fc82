/*
 * Looks up fonts on demand, measures text with them and breaks it into lines. The measures all go
 * through font(), which falls back from bold to regular and then to null, where constants times
 * the size take over. Layout splits the text at line feeds, measures each code point once and
 * hands every paragraph to Breaker. The search paths, the two font slots and the generation count
 * change together in SetSearchPaths, so cached layouts can tell that they are stale.
 */
#include "engine/ui/text_system.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "engine/log/log.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

// A no-break space (U+00A0) is not listed, so it holds its neighbours together.
bool IsBreakingSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

std::string JoinPaths(const std::vector<std::filesystem::path>& folders) {
    std::string out;
    for (const auto& f : folders) out += (out.empty() ? "" : ", ") + f.string();
    return out.empty() ? "(no folders)" : out;
}

// Greedy line breaking over one paragraph (no explicit breaks inside).
class Breaker {
  public:
    // Needs one advance per character, and keeps a reference to the text, which must outlive the
    // breaker. prefix_[i] is the width of the first i characters: advances 6, 6, 3 give 0, 6, 12,
    // 15, so the width of characters 1 and 2 is 15 - 6 = 9.
    Breaker(const std::u32string& text, std::vector<float> advances, float wrapWidth)
        : text_(text), prefix_(text.size() + 1, 0.0f), wrapWidth_(wrapWidth) {
        for (size_t i = 0; i < text.size(); ++i) prefix_[i + 1] = prefix_[i] + advances[i];
    }

    // Extends the line until a character passes the edge, then goes back to the last break. With
    // advances of 1 and a wrap width of 3, "ab cd" overflows at "c" (width 4), ends the line at
    // the space and goes on from "c", giving "ab" and "cd".
    void Run(std::vector<TextLine>& out) {
        size_t start = 0;
        size_t breakAt = 0;  // a line may end before this index (only one past its start counts)
        for (size_t i = 0; i < text_.size(); ++i) {
            const char32_t c = text_[i];
            if (IsBreakingSpace(c)) {
                breakAt = i;
                continue;  // spaces may hang past the edge
            }
            // A wide character allows a break on both of its sides. After a space, breakAt already
            // marks that space.
            if (i > start && (IsWideChar(c) || IsWideChar(text_[i - 1])) &&
                !IsBreakingSpace(text_[i - 1]))
                breakAt = i;
            // Asking for i > start leaves at least one character on a line, even when that
            // character alone is wider than the wrap width.
            if (i > start && Width(start, i + 1) > wrapWidth_) {
                const size_t end = breakAt > start ? breakAt : i;
                Emit(out, start, end);
                start = SkipSpaces(end);
                // What is left of the line has no break in it: cut the word.
                if (i > start && Width(start, i + 1) > wrapWidth_) {
                    Emit(out, start, i);
                    start = i;
                }
            }
        }
        // Runs for an empty paragraph too, so a blank line in the text still takes up a line.
        Emit(out, start, text_.size());
    }

  private:
    float Width(size_t a, size_t b) const { return prefix_[b] - prefix_[a]; }
    size_t SkipSpaces(size_t i) const {
        while (i < text_.size() && IsBreakingSpace(text_[i])) ++i;
        return i;
    }
    void Emit(std::vector<TextLine>& out, size_t a, size_t b) const {
        // The width leaves out trailing spaces as well, so they do not shift centred or
        // right-aligned lines.
        size_t trimmed = b;
        while (trimmed > a && IsBreakingSpace(text_[trimmed - 1])) --trimmed;
        out.push_back(
            {EncodeUtf8(std::u32string_view(text_).substr(a, trimmed - a)), Width(a, trimmed)});
    }

    const std::u32string& text_;
    std::vector<float> prefix_;
    float wrapWidth_;
};

}  // namespace

TextSystem& TextSystem::Shared() {
    static TextSystem shared;
    return shared;
}

TextSystem::TextSystem() {
    ResetSearchPaths();
}

void TextSystem::SetSearchPaths(std::vector<std::filesystem::path> folders) {
    searchPaths_ = std::move(folders);
    // Emptied slots make the next font() call search, and if need be warn, again. The constructor
    // passes through here too, so the generation starts at 1.
    for (Slot& slot : slots_) slot = {};
    ++generation_;
}

void TextSystem::ResetSearchPaths() {
    SetSearchPaths({std::filesystem::path(kDefaultFontFolder)});
}

std::shared_ptr<Font> TextSystem::Find(std::string_view fileName) {
    for (const auto& folder : searchPaths_) {
        std::error_code error;
        const auto file = folder / fileName;
        // The overload with an error code returns false for a folder that can't be read, where the
        // other one would throw.
        if (!std::filesystem::is_regular_file(file, error)) continue;
        if (auto font = Font::Open(file)) return font;
    }
    return nullptr;
}

std::shared_ptr<const Font> TextSystem::font(FontStyle style) {
    Slot& regular = slots_[0];
    if (!regular.searched) {
        // Set before the search, so that a failed search is remembered and not repeated for each
        // character measured.
        regular.searched = true;
        regular.font = Find(kRegularFile);
        if (!regular.font)
            Log::Warning("TextSystem: no font file " + std::string(kRegularFile) + " in " +
                         JoinPaths(searchPaths_) +
                         " (install fonts-dejavu-core or set the text system's search paths); "
                         "text is measured with an approximate fixed width of 0.6 em a character");
    }
    // Without a regular font the bold file is not looked for, and both styles get null.
    if (style == FontStyle::Regular || !regular.font) return regular.font;
    Slot& bold = slots_[1];
    if (!bold.searched) {
        bold.searched = true;
        bold.font = Find(kBoldFile);
        if (!bold.font)
            Log::Warning("TextSystem: no font file " + std::string(kBoldFile) + " in " +
                         JoinPaths(searchPaths_) + "; bold text uses the regular font");
    }
    return bold.font ? bold.font : regular.font;
}

float TextSystem::Advance(char32_t c, float size, FontStyle style) {
    if (c == U'\n' || c == U'\r') return 0.0f;
    if (auto f = font(style)) return f->Advance(c, size);
    // At size 10 a wide character counts 10 units and any other 6.
    return (IsWideChar(c) ? 1.0f : kApproxAdvance) * size;
}

float TextSystem::LineHeight(float size, FontStyle style) {
    auto f = font(style);
    return f ? f->LineHeight(size) : kApproxLineHeight * size;
}

float TextSystem::Ascent(float size, FontStyle style) {
    auto f = font(style);
    return f ? f->Ascent(size) : kApproxAscent * size;
}

float TextSystem::MeasureWidth(std::string_view utf8, float size, FontStyle style) {
    float width = 0.0f;
    for (char32_t c : DecodeUtf8(utf8)) width += Advance(c, size, style);
    return width;
}

TextLayout TextSystem::Layout(std::string_view utf8, const TextStyle& style,
                              std::optional<float> wrapWidth) {
    TextLayout layout;
    layout.lineHeight = LineHeight(style.size, style.fontStyle) * style.lineSpacing;
    layout.ascent = Ascent(style.size, style.fontStyle);
    // Empty text has line metrics but no lines, so its height is 0.
    if (utf8.empty()) return layout;
    const std::u32string text = DecodeUtf8(utf8);
    size_t start = 0;
    // Start may equal the size: text that ends in a line feed gets one more, empty line, so "a"
    // and a line feed make two.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        std::u32string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.pop_back();
        std::vector<float> advances;
        advances.reserve(paragraph.size());
        for (char32_t c : paragraph) advances.push_back(Advance(c, style.size, style.fontStyle));
        Breaker(paragraph, std::move(advances),
                wrapWidth ? *wrapWidth : std::numeric_limits<float>::infinity())
            .Run(layout.lines);
        start = end + 1;
    }
    for (const TextLine& line : layout.lines) layout.width = std::max(layout.width, line.width);
    return layout;
}

}  // namespace engine
