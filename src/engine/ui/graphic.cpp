/*
 * Gives a graphic its draw colour, its own alpha times that of the alpha groups above it, and
 * declares its fields.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Color Graphic::drawColor() const {
    Color c = color_;
    // Without an object there are no groups to ask.
    if (gameObject()) c.a *= AlphaGroup::EffectiveAlpha(*gameObject());
    return c;
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::Describe(FieldVisitor& v) {
    v.Field("color", color_);
    v.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
