#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/scene/template_props.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_props.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

namespace {

// [left, bottom, right, top] in texture pixels; anything else reads as no border.
Vec4 ReadBorder(const TemplateProps& props, const std::string& who) {
    const Json& value = *props.fields().Find("spriteBorder");  // the caller checked Has
    Vec4 border{0.0f};
    bool ok = value.is_array() && value.size() == 4;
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
    const float start = fromFar ? 1.0f - fillAmount_ : 0.0f;
    if (fillMethod == FillMethod::Horizontal) return {start, 0.0f, fillAmount_, 1.0f};
    return {0.0f, start, 1.0f, fillAmount_};
}

void Image::SetNativeSize() {
    auto* rt = rectTransform();
    if (!rt || !sprite_) return;
    rt->SetSize({sprite_->width, sprite_->height});
}

void Image::Load(const TemplateProps& props) {
    const std::string who = ui_detail::Describe("Image", *this);
    LoadGraphic(props);
    static constexpr std::pair<std::string_view, ImageType> kTypes[] = {
        {"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}};
    static constexpr std::pair<std::string_view, FillMethod> kMethods[] = {
        {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical},
        {"Radial360", FillMethod::Radial360}};
    imageType = props.Enum("imageType", imageType, kTypes);
    fillMethod = props.Enum("fillMethod", fillMethod, kMethods);
    fillOrigin = props.Int("fillOrigin", fillOrigin);
    fillClockwise = props.Bool("fillClockwise", fillClockwise);
    SetFillAmount(props.Float("fillAmount", fillAmount_));
    if (props.Has("sprite")) {
        sprite_ = WholeSprite(props.AssetRef<Texture>("sprite"));
        if (!sprite_)
            Log::Warning(who + ": sprite \"" + props.String("sprite") +
                         "\" could not be loaded; the image shows its colour only");
    }
    if (sprite_ && props.Has("spriteBorder")) sprite_->border = ReadBorder(props, who);
}

}  // namespace engine
