#include "engine/time/time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(float wallSeconds) {
    unscaledDeltaTime_ = fixedStep_ ? *fixedStep_ : std::clamp(wallSeconds, 0.0f, kMaxFrame);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
}

}  // namespace engine
