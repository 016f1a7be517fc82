/*
 * Keeps the switch and the pressed flag that controls build on: a press sets the flag only while
 * the control is interactable, a release clears it regardless.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/field_visitor.h"
#include "engine/ui/alpha_group.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && AlphaGroup::AllowsInteraction(*gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) *pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) {
    *pressed_ = false;
}

void Selectable::Describe(FieldVisitor& v) {
    v.Field("interactable", interactable);
}

}  // namespace engine
