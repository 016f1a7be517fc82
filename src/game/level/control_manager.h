#pragma once
// Turns touches on the level's touch surface into the start of the level and
// the car's lateral target: every drag event of a running frame moves the
// target by the finger's sideways movement since the last event, `moveSpeed`
// units per 80 pixels, within `moveRange` of the start position. The finger is
// followed from the moment it goes down, so what it moves while the level
// runs steers in full at any frame length, and what it moves before or during
// a pause never does.

#include "engine/input/touch_input.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace tempolane {

class ControlManager : public engine::ComponentOf<ControlManager> {
  public:
    static constexpr float kPixelsPerUnit = 80.0f;

    float moveSpeed = 1.0f;
    float moveRange = 3.0f;
    engine::Vec2 fingerDownPosition{0.0f};
    engine::Vec2 fingerUpPosition{0.0f};
    engine::Vec3 objectStartPosition{0.0f};
    engine::Vec3 objectNowPosition{0.0f};

    void OnTouchBegin();
    void OnTouchMove();
    void OnTouchEnd();
    void Reset();
    // A new level starts the steering from the centre, where the car is put back.
    void ResetLevel();
    float HorizontalSwipeDistance() const { return fingerUpPosition.x - fingerDownPosition.x; }

    void Describe(engine::FieldVisitor& v) override;

  private:
    // Touch 0, the first finger of this frame's touch list; null when none is down.
    const engine::Vec2* TouchZero() const;
};

// The level's full-screen touch surface, beneath the UI: hands this frame's
// first touch to the ControlManager as a pointer down, drag or pointer up,
// unless it went down on something of the UI that takes touches.
class TouchSurface : public engine::ComponentOf<TouchSurface> {
  public:
    engine::Ref<ControlManager> control;

    // "control": the path to the object with the ControlManager; "" for this one.
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Update(float dt) override;

  private:
    bool TakenByUi(const engine::Touch& touch);
    bool uiFinger_ = false;
};

}  // namespace tempolane
