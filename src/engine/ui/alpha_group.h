#pragma once
// Fades and gates a whole subtree at once: its alpha multiplies the alpha of
// every graphic below it (groups multiply down the tree), blocksRaycasts
// false lets the pointer through everything below, and interactable false
// turns off the buttons, sliders and inputs below.

#include "engine/scene/component.h"

namespace engine {

class GameObject;

class AlphaGroup : public ComponentOf<AlphaGroup> {
  public:
    bool blocksRaycasts = true;
    bool interactable = true;

    float alpha() const { return alpha_; }
    // Clamped to [0, 1].
    void SetAlpha(float alpha);

    // The product of the enabled groups' alphas from `object` up to the top.
    static float EffectiveAlpha(const GameObject& object);
    // False when an enabled group on `object` or above does not block raycasts.
    static bool BlocksRaycasts(const GameObject& object);
    // False when an enabled group on `object` or above is not interactable.
    static bool AllowsInteraction(const GameObject& object);

    // Reads "alpha", "blocksRaycasts", "interactable".
    void Describe(FieldVisitor& v) override;

  private:
    float alpha_ = 1.0f;
};

}  // namespace engine
