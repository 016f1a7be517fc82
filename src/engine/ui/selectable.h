#pragma once
// What buttons, sliders and text inputs share: the interactable switch, which
// the alpha groups above can also turn off, and the pressed state.

#include "engine/scene/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/transient.h"

namespace engine {

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  public:
    bool interactable = true;

    // Its own switch, the alpha groups above it, and being active and enabled.
    bool IsInteractable() const;
    bool isPressed() const { return *pressed_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

  protected:
    // Declares "interactable"; a control adds its own.
    void Describe(FieldVisitor& v) override;
    void OnDisable() override { *pressed_ = false; }

  private:
    Transient<bool> pressed_;
};

}  // namespace engine
