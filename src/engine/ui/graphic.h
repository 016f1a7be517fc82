#pragma once
// What the UI draws and what the pointer can hit: a coloured rectangle of a
// RectTransform. Image and Text derive from it. raycastTarget makes it
// something the event system's raycast can find.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
  public:
    bool raycastTarget = true;

    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    // The colour to draw with: its own, with the alpha of the groups above multiplied in.
    Color drawColor() const;
    // Null when the object has none (it then fills its parent's rectangle).
    RectTransform* rectTransform() const;

  protected:
    // Declares "color" and "raycastTarget"; an image or text adds its own.
    void Describe(FieldVisitor& v) override;

  private:
    Color color_ = Color::White();
};

}  // namespace engine
