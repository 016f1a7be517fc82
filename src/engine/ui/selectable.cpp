/*
 * A press sets the pressed flag only while the control is interactable, but a release clears it
 * regardless, so a control switched off mid-press still lets go.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/template_props.h"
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

void Selectable::LoadSelectable(const TemplateProps& props) {
    interactable = props.Bool("interactable", interactable);
}

}  // namespace engine
