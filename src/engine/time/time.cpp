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

int Time::StepsFor(float seconds) {
    if (!(seconds > 0.0f)) return 1;
    // A step of exactly kMaxStep, as float rounding leaves it, is one step.
    const double steps = std::ceil(static_cast<double>(seconds) / kMaxStep - 1e-3);
    return static_cast<int>(std::clamp(steps, 1.0, static_cast<double>(kMaxSteps)));
}

void Time::BeginFrame(float wallSeconds) {
    frameUnscaled_ = fixedStep_ ? *fixedStep_ : std::clamp(wallSeconds, 0.0f, kMaxFrame);
    frameUntrimmed_ = frameUnscaled_ * timeScale_;
    frameDelta_ = frameUntrimmed_;
    // The trim and the catch-up only exist while the game runs; a trim of
    // exactly 1 leaves the frame time bit for bit as it was.
    if (rateTrim_ != 1.0f) frameDelta_ *= rateTrim_;
    const float catchUp = timeScale_ > 0.0f ? catchUp_ : 0.0f;
    frameDelta_ += catchUp;
    catchUp_ = 0.0f;
    // The trim is a small correction and never adds a step; time caught up does.
    steps_ = subSteps_ ? StepsFor(frameUntrimmed_ + catchUp) : 1;
    step_ = 0;
    ++frameCount_;
    if (!fixedStep_) frameBegan_ = SteadySeconds();
    BeginStep();
}

bool Time::NextStep() {
    if (step_ + 1 >= steps_) return false;
    ++step_;
    BeginStep();
    return true;
}

void Time::BeginStep() {
    // A frame of one step takes the frame's times bit for bit.
    const auto steps = static_cast<float>(steps_);
    deltaTime_ = frameDelta_ / steps;
    untrimmedDeltaTime_ = frameUntrimmed_ / steps;
    unscaledDeltaTime_ = frameUnscaled_ / steps;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++stepCount_;
}

double Time::secondsIntoFrame() const {
    if (fixedStep_ || frameCount_ == 0) return 0.0;
    // The clock still moves on by the steps to come before the frame's end.
    const double stepsToCome = static_cast<double>(steps_ - 1 - step_) * deltaTime_;
    return std::max(SteadySeconds() - frameBegan_, 0.0) + stepsToCome;
}

void Time::SetRateTrim(float trim) {
    rateTrim_ = std::isnan(trim) ? 1.0f : std::clamp(trim, 0.5f, 1.5f);
}

void Time::AddCatchUp(float seconds) {
    // Every step of a frame measures the same lag: the largest asked counts once.
    if (seconds > 0.0f) catchUp_ = std::max(catchUp_, std::min(seconds, 1.0f));
}

}  // namespace engine
