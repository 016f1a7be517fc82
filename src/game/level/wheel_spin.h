#pragma once
// Turns the car's wheels with the road speed: every child of this object whose
// name begins with "Wheel" rolls about its own x axis (its hub), one radian
// for each `radius` of road, while the level runs and not while it is paused.

#include "engine/scene/component.h"

namespace tempolane {

class WheelSpin : public engine::ComponentOf<WheelSpin> {
  public:
    float radius = 0.35f;  // the wheels' radius in world units

    // Reads "radius".
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Update(float dt) override;
};

}  // namespace tempolane
