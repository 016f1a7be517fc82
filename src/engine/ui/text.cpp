/*
 * Holds a UTF-8 string and turns it into measured lines placed inside the object's rectangle.
 * Nothing is measured when a property changes; the work waits until a preferred size, layout() or
 * PlacedLines() asks, and they all go through Cached(). It asks the shared TextSystem for a new
 * layout when the text, style, width or font generation differs from what the cached one was made
 * with. Wrapped and unwrapped layouts have a cache each, so asking for the one-line width does not
 * discard the wrapped lines.
 */
#include "engine/ui/text.h"

#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_props.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.fontStyle == b.fontStyle && a.lineSpacing == b.lineSpacing;
}

}  // namespace

void Text::SetText(std::string text) {
    bool valid = true;
    std::u32string decoded = DecodeUtf8(text, &valid);
    if (!valid) {
        Log::Warning(ui_detail::Describe("Text", *this) +
                     ": the text is not valid UTF-8; bad bytes are shown as U+FFFD");
        // Encoding the repaired code points back keeps text_ well formed, which the glyph
        // extraction in ui_frame.cpp relies on.
        text = EncodeUtf8(decoded);
    }
    text_ = std::move(text);
}

TextStyle Text::style() const {
    return {fontSize, bold ? FontStyle::Bold : FontStyle::Regular, lineSpacing};
}

std::optional<float> Text::wrapWidth() const {
    // Without an object there is no rectangle to wrap in, so the text is laid out as if wrap were
    // off.
    if (!wrap || !gameObject()) return std::nullopt;
    return SpaceOf(*gameObject()).rect.size().x;
}

// The result refers into the cache, so a later call that refreshes the same cache overwrites it.
const TextLayout& Text::Cached(std::optional<float> width) const {
    Cache& cache = width ? wrapped_ : unwrapped_;
    const TextStyle now = style();
    TextSystem& system = TextSystem::Shared();
    // The style fields are public and change without notice, so they are compared on each call.
    if (!cache.valid || cache.text != text_ || !SameStyle(cache.style, now) ||
        cache.width != width || cache.fonts != system.generation()) {
        cache.layout = system.Layout(text_, now, width);
        cache.fonts = system.generation();
        cache.text = text_;
        cache.style = now;
        cache.width = width;
        cache.valid = true;
    }
    return cache.layout;
}

float Text::preferredWidth() const {
    return Cached(std::nullopt).width;
}

float Text::preferredHeight() const {
    return layout().height();
}

const TextLayout& Text::layout() const {
    return Cached(wrapWidth());
}

std::vector<PlacedLine> Text::PlacedLines() const {
    const TextLayout& l = layout();
    const Rect r = gameObject() ? SpaceOf(*gameObject()).rect : Rect{};
    // The enum runs row by row, three to a row: MiddleRight is 5, which gives column 2 and row 1.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float height = l.height();
    // Y grows upwards. For a rectangle from 0 to 100 and text 30 high, the top is 100, 65 or 30.
    const float top = row == 0   ? r.yMax()
                      : row == 1 ? r.center().y + height * 0.5f
                                 : r.yMin() + height;
    std::vector<PlacedLine> out;
    out.reserve(l.lines.size());
    for (size_t i = 0; i < l.lines.size(); ++i) {
        const TextLine& line = l.lines[i];
        const float x = column == 0   ? r.xMin()
                        : column == 1 ? r.center().x - line.width * 0.5f
                                      : r.xMax() - line.width;
        // With top 100, line height 20 and ascent 15, the baselines fall at 85, 65, 45.
        const float baseline = top - static_cast<float>(i) * l.lineHeight - l.ascent;
        out.push_back({line.text, line.width, {x, baseline}});
    }
    return out;
}

void Text::Describe(FieldVisitor& v) {
    static constexpr std::pair<std::string_view, TextAnchor> kAnchors[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    Graphic::Describe(v);
    v.Given("text", std::string(), [this](std::string text) { SetText(std::move(text)); });
    v.Field("fontSize", fontSize);
    v.Enum("alignment", alignment, kAnchors);
    v.Field("bold", bold);
    v.Field("wrap", wrap);
    v.Field("lineSpacing", lineSpacing);
}

}  // namespace engine
