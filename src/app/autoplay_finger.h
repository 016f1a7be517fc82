#pragma once
// The autoplay finger: a touch source that presses once to start the level and
// then drags to steer, looking ahead for the notes of each row, coins and
// gates, and around traps (or into them when reckless).

#include <memory>

#include "engine/input/touch_input.h"

namespace tempolane {

class AutoplayFinger : public engine::TouchSource {
  public:
    virtual ~AutoplayFinger() = default;
    // The length of the coming frame, which bounds how far one drag may steer.
    virtual void SetStep(float seconds) = 0;
};

std::shared_ptr<AutoplayFinger> MakeAutoplayFinger(bool reckless);

}  // namespace tempolane
