#pragma once
// A hit effect that removes itself once its particles have played out.

#include "engine/scene/component.h"

namespace tempolane {

class EffectLifetime : public engine::ComponentOf<EffectLifetime> {
  protected:
    void Update(float dt) override;

  private:
    bool played_ = false;
};

}  // namespace tempolane
