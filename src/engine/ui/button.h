#pragma once
// A control that calls its onClick listeners when it is clicked (or
// submitted) while interactable.

#include "engine/scene/signal.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public ComponentOf<Button, Selectable>,
               public IPointerClickHandler,
               public ISubmitHandler {
  public:
    Signal<> onClick;

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;
};

}  // namespace engine
