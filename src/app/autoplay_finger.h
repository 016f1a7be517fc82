#pragma once
// The autoplay finger: a touch source that presses once to start the level and
// then drags to steer, looking ahead for the notes of each row, coins and
// gates, and around traps (or into them when reckless). An idle finger makes
// the first touch and never moves: the car stays where it starts.

#include <memory>

#include "engine/input/touch_input.h"
#include "app/options.h"

namespace tempolane {

class AutoplayFinger : public engine::TouchSource {
  public:
    virtual ~AutoplayFinger() = default;
    // The length of the coming step (Time::StepOf a frame), which bounds how
    // far one drag may steer.
    virtual void SetStep(float seconds) = 0;
};

std::shared_ptr<AutoplayFinger> MakeAutoplayFinger(AutoplayMode mode);

}  // namespace tempolane
