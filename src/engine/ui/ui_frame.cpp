/*
 * Turns the scene's sorted UI draw items into flat lists a renderer can walk: items in drawing
 * order, each pointing by index into the images or the texts, with text runs pointing in turn into
 * one shared glyph list. UiFrameExtractor::Extract clears the frame, collects the items and hands
 * them one by one to UiExtractor::Take, which scales them from canvas units to screen pixels. When
 * a visible focus exists, its outline is inserted right after the last item of the focused
 * control. Indices are taken from the list sizes before the matching push, so the order of those
 * steps matters.
 */
#include "engine/ui/ui_frame.h"

#include <cmath>
#include <optional>
#include <glm/geometric.hpp>

#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_system.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

// Decodes one code point at `i` and moves past it. Text holds valid UTF-8
// (SetText replaced bad bytes), so this only needs the well-formed cases.
char32_t NextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte gives the number of continuation bytes: below 0x80 none, below 0xE0 one, below
    // 0xF0 two, otherwise three.
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // A sequence that would run past the end uses up the rest of the string and yields one U+FFFD,
    // so the caller's loop still ends.
    if (i + static_cast<size_t>(extra) >= text.size()) {
        i = text.size();
        return extra == 0 ? lead : kReplacementChar;
    }
    // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
    // three more bytes. For E2 82 AC that leaves 2, and the loop makes it 0x82 and then 0x20AC.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra; ++k) c = (c << 6) | (byte(i++) & 0x3F);
    return c;
}

UiFill FillOf(const Image& image) {
    // The fill method counts only for filled images; others are drawn whole whatever it is set to.
    if (image.imageType != ImageType::Filled) return UiFill::None;
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            return UiFill::Horizontal;
        case FillMethod::Vertical:
            return UiFill::Vertical;
        case FillMethod::Radial360:
            return UiFill::Radial360;
    }
    return UiFill::None;
}

// The clip of the masks above an item, in screen pixels.
std::optional<PixelRect> PixelClipOf(const UiDrawItem& item) {
    if (!item.clip) return std::nullopt;
    const Rect& c = *item.clip;
    const float scale = item.scaleFactor;
    return PixelRect{c.x * scale, c.y * scale, c.width * scale, c.height * scale};
}

class UiExtractor {
  public:
    explicit UiExtractor(UiFrame& ui) : ui_(ui) {}

    void Take(const UiDrawItem& item) {
        UiItem out;
        out.clip = PixelClipOf(item);
        if (const auto* image = GameObject::As<Image>(item.graphic)) {
            out.kind = UiItemKind::Image;
            out.index = static_cast<uint32_t>(ui_.images.size());
            ui_.images.push_back(ImageOf(*image, item));
        } else if (const auto* text = GameObject::As<Text>(item.graphic)) {
            // Empty text leaves before anything is added, so it costs no item.
            if (text->text().empty()) return;
            out.kind = UiItemKind::Text;
            out.index = static_cast<uint32_t>(ui_.texts.size());
            // TakeText pushes the run at the index stored just above. When it returns false it has
            // pushed nothing, and the item is dropped so that it cannot point at a run that
            // belongs to another text.
            if (!TakeText(*text, item)) return;
        } else {
            return;
        }
        ui_.items.push_back(out);
    }

  private:
    static UiImage ImageOf(const Image& image, const UiDrawItem& item) {
        UiImage out;
        const auto corners = item.space.Corners();
        for (int i = 0; i < 4; ++i)
            out.corners[i] = corners[static_cast<size_t>(i)] * item.scaleFactor;
        out.color = image.color();
        // The inherited alpha multiplies the colour's own: 0.5 under a group at 0.5 draws at 0.25.
        out.color.a *= item.alpha;
        out.fill = FillOf(image);
        out.fillAmount = image.fillAmount();
        out.fillOrigin = image.fillOrigin;
        out.fillClockwise = image.fillClockwise;
        const Sprite* sprite = image.sprite().get();
        const Texture* texture = sprite ? sprite->texture.get() : nullptr;
        // Without a usable texture the image goes out with its colour and fill, and the texture
        // fields keep their defaults. Leaving here also keeps a zero size out of the divisions
        // below.
        if (!texture || texture->width <= 0 || texture->height <= 0) return out;
        out.texture = texture;
        const Vec2 size(static_cast<float>(texture->width), static_cast<float>(texture->height));
        // A sprite width or height of zero or less stands for that of the whole texture.
        const float w = sprite->width > 0.0f ? sprite->width : size.x;
        const float h = sprite->height > 0.0f ? sprite->height : size.y;
        // Texture pixels become fractions of the texture: x 64 and width 32 in a texture 256 wide
        // give u from 0.25 to 0.375.
        out.uvMin = Vec2(sprite->x, sprite->y) / size;
        out.uvMax = Vec2(sprite->x + w, sprite->y + h) / size;
        out.border = sprite->border;
        out.borderScale = item.scaleFactor;
        return out;
    }

    // Places the glyphs as Text::PlacedLines places its lines, pen by pen with
    // the measure's advances, then into screen pixels.
    bool TakeText(const Text& text, const UiDrawItem& item) {
        TextSystem& system = TextSystem::Shared();
        const FontStyle style = text.bold ? FontStyle::Bold : FontStyle::Regular;
        const TextLayout& layout = text.layout();
        const Rect r = item.space.rect;
        // Column, row and top must follow the same arithmetic as Text::PlacedLines, or the drawn
        // lines and the placed ones drift apart.
        const int column = static_cast<int>(text.alignment) % 3;
        const int row = static_cast<int>(text.alignment) / 3;
        const float height = layout.height();
        const float top = row == 0   ? r.yMax()
                          : row == 1 ? r.center().y + height * 0.5f
                                     : r.yMin() + height;
        UiText run;
        const std::shared_ptr<const Font> font = system.font(style);
        // The run stores an address taken from the font and no share in its ownership, so
        // something else has to keep the font alive while the run is in use.
        run.fontFile = font ? &font->file() : nullptr;
        // A scaled object draws its glyphs at its scale.
        const float units = glm::length(Vec2(item.space.toCanvas[1]));
        // `units` is the length of the object's y axis in canvas units. Font size 14 on an object
        // scaled by 2, with a canvas scale of 1.5, gives 42 pixels.
        run.pixelSize = text.fontSize * units * item.scaleFactor;
        run.color = text.color();
        run.color.a *= item.alpha;
        // Remembering where the shared glyph list stood lets the count be taken as a difference
        // after the loop.
        run.firstGlyph = static_cast<uint32_t>(ui_.glyphs.size());
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const TextLine& line = layout.lines[i];
            float x = column == 0   ? r.xMin()
                      : column == 1 ? r.center().x - line.width * 0.5f
                                    : r.xMax() - line.width;
            const float baseline = top - static_cast<float>(i) * layout.lineHeight - layout.ascent;
            for (size_t at = 0; at < line.text.size();) {
                const char32_t c = NextCodePoint(line.text, at);
                // Blanks add no glyph but still move the pen below.
                if (c != U' ' && c != U'\t')
                    ui_.glyphs.push_back(
                        {c, item.space.ToCanvas({x, baseline}) * item.scaleFactor});
                // The pen moves in the object's local units, at the unscaled font size. ToCanvas
                // applies scale and rotation to the finished position, so scaling the advance here
                // would count it twice.
                x += system.Advance(c, text.fontSize, style);
            }
        }
        run.glyphCount = static_cast<uint32_t>(ui_.glyphs.size()) - run.firstGlyph;
        // Text made of blanks alone has lines but no glyphs, so no run is stored.
        if (run.glyphCount == 0) return false;
        ui_.texts.push_back(run);
        return true;
    }

    UiFrame& ui_;
};

// A ring of four bars `width` pixels wide just outside `r`, clipped to `clip`.
void AppendRing(UiFrame& ui, const Rect& r, float width, Color color,
                const std::optional<PixelRect>& clip) {
    const float x0 = r.xMin() - width, x1 = r.xMax() + width;
    const float y0 = r.yMin() - width, y1 = r.yMax() + width;
    // The bottom and top bars take in the corners, and the side bars span just the height of `r`.
    // The bars therefore never overlap, which would show as denser corners in a translucent
    // colour.
    const Rect bars[4] = {
        Rect::FromMinMax({x0, y0}, {x1, r.yMin()}),      // bottom
        Rect::FromMinMax({x0, r.yMax()}, {x1, y1}),      // top
        Rect::FromMinMax({x0, r.yMin()}, {r.xMin(), r.yMax()}),  // left
        Rect::FromMinMax({r.xMax(), r.yMin()}, {x1, r.yMax()}),  // right
    };
    for (const Rect& bar : bars) {
        UiImage image;
        // Corners run lower left, upper left, upper right, lower right.
        image.corners[0] = bar.min();
        image.corners[1] = {bar.xMin(), bar.yMax()};
        image.corners[2] = bar.max();
        image.corners[3] = {bar.xMax(), bar.yMin()};
        image.color = color;
        // The index is read before the image is pushed; the other way round it would be one too
        // high.
        ui.items.push_back({UiItemKind::Image, static_cast<uint32_t>(ui.images.size()), clip});
        ui.images.push_back(image);
    }
}

// Around `control`, clipped as `last`, the control's last graphic, is: a row
// scrolled half out of a list shows only the half of its outline in sight.
void AppendFocusOutline(UiFrame& ui, const Rect& control, const UiDrawItem& last) {
    const float scale = last.scaleFactor;
    const std::optional<PixelRect> clip = PixelClipOf(last);
    const float gap = FocusOutline::kGap * scale;
    const Rect line{control.x - gap, control.y - gap, control.width + 2.0f * gap,
                    control.height + 2.0f * gap};
    const float width = FocusOutline::kLine * scale;
    // The glow begins at the outer edge of the line. At scale 1 the line covers 6 to 10 pixels
    // outside the control and the glow 10 to 18.
    const Rect glow{line.x - width, line.y - width, line.width + 2.0f * width,
                    line.height + 2.0f * width};
    Color soft = FocusOutline::kColor;
    soft.a *= FocusOutline::kGlowAlpha;
    AppendRing(ui, glow, FocusOutline::kGlow * scale, soft, clip);
    AppendRing(ui, line, width, FocusOutline::kColor, clip);
}

// The index of the last item of `control`'s graphics, or none.
std::optional<size_t> LastItemOf(const std::vector<UiDrawItem>& items, const GameObject& control) {
    // Counting down with the test before the decrement reaches index 0 without wrapping, and an
    // empty list gives none.
    for (size_t i = items.size(); i-- > 0;)
        if (IsPartOf(items[i].graphic->gameObject(), control)) return i;
    return std::nullopt;
}

}  // namespace

void UiFrameExtractor::Extract(Scene& scene, UiFrame& ui) {
    ui.Clear();
    UiExtractor extractor(ui);
    const std::vector<UiDrawItem>& items = drawList_.Collect(scene);
    const EventSystem* events = EventSystem::current(scene);
    const GameObject* focus = events && events->focusVisible() ? events->focused() : nullptr;
    // A focused control with no graphics in the list gets no outline.
    const std::optional<size_t> outlineAfter =
        focus ? LastItemOf(items, *focus) : std::nullopt;
    for (size_t i = 0; i < items.size(); ++i) {
        extractor.Take(items[i]);
        // An empty optional equals no index, so the focus is dereferenced only when there is one.
        // The outline is added even if Take skipped the item itself, for example an empty text.
        if (outlineAfter == i)
            AppendFocusOutline(ui, ScreenRectOf(*focus), items[i]);
    }
}

void ExtractUi(Scene& scene, UiFrame& ui) {
    UiFrameExtractor().Extract(scene, ui);
}

}  // namespace engine
