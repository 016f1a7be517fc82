/*
 * Turns a pointer click or a submit into an onClick call, but only while interactable.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick();
}

void Button::OnSubmit(BaseEventData&) {
    if (IsInteractable()) onClick();
}

}  // namespace engine
