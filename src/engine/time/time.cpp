#include "engine/time/time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {
namespace {

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void Time::BeginFrame(float wallSeconds) {
    unscaledDeltaTime_ = fixedStep_ ? *fixedStep_ : std::clamp(wallSeconds, 0.0f, kMaxFrame);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    untrimmedDeltaTime_ = deltaTime_;
    // The trim and the catch-up only exist while the game runs; a trim of
    // exactly 1 leaves the frame time bit for bit as it was.
    if (rateTrim_ != 1.0f) deltaTime_ *= rateTrim_;
    if (timeScale_ > 0.0f) deltaTime_ += catchUp_;
    catchUp_ = 0.0f;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
    if (!fixedStep_) frameBegan_ = SteadySeconds();
}

double Time::secondsIntoFrame() const {
    if (fixedStep_ || frameCount_ == 0) return 0.0;
    return std::max(SteadySeconds() - frameBegan_, 0.0);
}

void Time::SetRateTrim(float trim) {
    rateTrim_ = std::isnan(trim) ? 1.0f : std::clamp(trim, 0.5f, 1.5f);
}

void Time::AddCatchUp(float seconds) {
    if (seconds > 0.0f) catchUp_ += std::min(seconds, 1.0f);
}

}  // namespace engine
