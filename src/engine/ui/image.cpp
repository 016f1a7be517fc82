/*
 * Holds an image's fill and sprite settings and declares them as fields. Describe brings the fill
 * amount in through SetFillAmount, which keeps it within 0 and 1, so visibleFraction can turn it
 * into a rectangle without checking again. The sprite is built from a loaded texture, and its
 * border is set on it afterwards.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_props.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    // std::clamp would hand NaN back unchanged, since its comparisons are false, so NaN is caught
    // first.
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

namespace {

// [left, bottom, right, top] in texture pixels; anything else reads as no border.
Vec4 ReadBorder(const Json& value, const std::string& who) {
    Vec4 border{0.0f};
    bool ok = value.is_array() && value.size() == 4;
    // The loop stops at the first entry that is negative or not a number, and the whole border is
    // dropped.
    for (size_t i = 0; ok && i < 4; ++i) {
        ok = value[i].is_number() && value[i].get<float>() >= 0.0f;
        if (ok) border[static_cast<int>(i)] = value[i].get<float>();
    }
    if (ok) return border;
    Log::Warning(who + ": spriteBorder is four pixel sizes [left, bottom, right, top]; ignored");
    return Vec4{0.0f};
}

}  // namespace

Rect Image::visibleFraction() const {
    if (imageType != ImageType::Filled || fillMethod == FillMethod::Radial360) return {0, 0, 1, 1};
    const bool fromFar = fillOrigin == 1;
    // Filling from the far edge moves the start, not the size: an amount of 0.25 starts at 0.75
    // and ends at 1.
    const float start = fromFar ? 1.0f - fillAmount_ : 0.0f;
    if (fillMethod == FillMethod::Horizontal) return {start, 0.0f, fillAmount_, 1.0f};
    return {0.0f, start, 1.0f, fillAmount_};
}

void Image::SetNativeSize() {
    auto* rt = rectTransform();
    if (!rt || !sprite_) return;
    rt->SetSize({sprite_->width, sprite_->height});
}

void Image::Describe(FieldVisitor& v) {
    Graphic::Describe(v);
    static constexpr std::pair<std::string_view, ImageType> kTypes[] = {
        {"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}};
    static constexpr std::pair<std::string_view, FillMethod> kMethods[] = {
        {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical},
        {"Radial360", FillMethod::Radial360}};
    v.Enum("imageType", imageType, kTypes);
    v.Enum("fillMethod", fillMethod, kMethods);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillClockwise", fillClockwise);
    v.Field("fillAmount", fillAmount_, [this](float amount) { SetFillAmount(amount); });
    v.Asset<Texture>(
        "sprite", [this](std::shared_ptr<Texture> texture, const std::string& address) {
            sprite_ = WholeSprite(std::move(texture));
            if (!sprite_)
                Log::Warning(ui_detail::Describe("Image", *this) + ": sprite \"" + address +
                             "\" could not be loaded; the image shows its colour only");
        });
    // The border lives on the sprite, so this has to come after "sprite"; with no sprite it is
    // skipped without a warning.
    v.Nested("spriteBorder", [this](const Json& value, const Fields&) {
        if (sprite_) sprite_->border = ReadBorder(value, ui_detail::Describe("Image", *this));
    });
}

}  // namespace engine
