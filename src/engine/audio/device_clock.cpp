#include "engine/audio/device_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

void DeviceClock::Lock(int64_t first, size_t frames, double now) {
    if (!locked_) perFrame_ = 1.0 / std::max(settings_.rate, 1);
    locked_ = true;
    lockedAt_ = now;
    frames_ = frames;
    next_ = first + static_cast<int64_t>(frames);
    due_ = now + perFrame_ * static_cast<double>(frames);
    at_ = now;
    from_ = std::max(static_cast<double>(first), highest_);
    slope_ = 1.0 / perFrame_;
}

void DeviceClock::Block(int64_t first, size_t frames, double now) {
    frames = std::max<size_t>(frames, 1);
    const double error = now - due_;
    if (!locked_ || first != next_ || std::fabs(error) > settings_.relockAfter) {
        Lock(first, frames, now);
        return;
    }
    // A second-order loop: the due time moves part of the way toward the
    // call, and the period learns the rest, so a steady device leaves no error.
    const double span = static_cast<double>(frames);
    const double nominalPerFrame = 1.0 / std::max(settings_.rate, 1);
    const double bandwidth =
        std::max(settings_.bandwidth, settings_.startBandwidth / (1.0 + now - lockedAt_));
    const double omega = 2.0 * std::numbers::pi * bandwidth * span * nominalPerFrame;
    const double here = Line(now);
    due_ += std::min(std::numbers::sqrt2 * omega, 1.0) * error + perFrame_ * span;
    perFrame_ = std::clamp(perFrame_ + omega * omega * error / span, nominalPerFrame * 0.5,
                           nominalPerFrame * 2.0);
    // However late the call, the next block is not due before a part of it could play.
    due_ = std::max(due_, now + 0.25 * span * perFrame_);
    frames_ = frames;
    next_ = first + static_cast<int64_t>(frames);
    // From where the answer stands now, straight to the next block at its due time.
    at_ = now;
    from_ = here;
    slope_ = std::max((static_cast<double>(next_) - here) / (due_ - now), 0.0);
}

double DeviceClock::Line(double now) const {
    double frame = from_ + (now - at_) * slope_;
    // A late call does not stop the device: it plays the block it holds, and no more.
    return std::min(frame, static_cast<double>(next_) + static_cast<double>(frames_));
}

double DeviceClock::FrameAt(double now) const {
    if (!locked_) return 0.0;
    highest_ = std::max(highest_, Line(now));
    return highest_;
}

double DeviceClock::UntilNextBlock(double now) const {
    return locked_ ? std::max(due_ - now, 0.0) : 0.0;
}

double DeviceClock::pace() const {
    return locked_ ? 1.0 / (perFrame_ * std::max(settings_.rate, 1)) : 1.0;
}

}  // namespace engine
