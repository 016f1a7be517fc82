#pragma once
// A hit effect that removes itself once its particles have played out; one
// kept for reuse hides itself instead, to be shown again by the next hit.

#include "engine/scene/component.h"

namespace tempolane {

class EffectLifetime : public engine::ComponentOf<EffectLifetime> {
  public:
    // From now on the effect hides when done rather than being destroyed.
    void KeepForReuse() { keep_ = true; }

  protected:
    void OnEnable() override { played_ = false; }
    void Update(float dt) override;

  private:
    bool played_ = false;
    bool keep_ = false;
};

}  // namespace tempolane
