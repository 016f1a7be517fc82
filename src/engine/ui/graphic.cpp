/*
 * Supplies the colour, object lookup and property loading that drawable components share, working
 * out group alpha at each call so that color_ stays unchanged.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/game_object.h"
#include "engine/scene/template_props.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Color Graphic::drawColor() const {
    Color c = color_;
    // An own alpha of 0.5 under an effective group alpha of 0.5 draws at 0.25.
    if (gameObject()) c.a *= AlphaGroup::EffectiveAlpha(*gameObject());
    return c;
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::LoadGraphic(const TemplateProps& props) {
    color_ = props.ColorValue("color", color_);
    raycastTarget = props.Bool("raycastTarget", raycastTarget);
}

}  // namespace engine
