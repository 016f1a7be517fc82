/*
 * Turns the gap between a clock and its target into a rate, a one-off jump or a request to move
 * the song. Follow logs the gap, lets large gaps bypass the trim, and otherwise adds a share of
 * the gap to a learnt steady part. That part lasts across calls until Reset.
 */
#include "engine/time/clock_sync.h"

#include <algorithm>
#include <cmath>

namespace engine {

ClockSync::Correction ClockSync::Follow(double clock, double target, double frame) {
    Correction correction;
    double behind = target - clock;
    if (std::isnan(behind)) return correction;
    Record(std::fabs(behind));
    if (behind > settings_.snapAfter) {
        correction.catchUp = static_cast<float>(behind);
        return correction;
    }
    if (behind < -settings_.snapAfter) {
        correction.moveSong = true;
        return correction;
    }
    // Once a trim is learnt it must keep applying inside the deadband, or the clock would drift
    // off again.
    if (std::fabs(behind) <= settings_.deadband && learnt_ == 0.0) return correction;
    double limit = settings_.maxTrim;
    // With the default settings and nothing learnt, 0.002 s behind gives 0.02, a rate of 1.02;
    // 0.01 s gives 0.1, held to 1.05.
    double wanted = learnt_ + behind / settings_.settle;
    // Learning stops while the trim is at its limit, so it cannot wind up.
    if (std::fabs(wanted) < limit && frame > 0.0)
        learnt_ = std::clamp(learnt_ + behind * frame / (settings_.settle * settings_.learn),
                             -limit, limit);
    correction.rate = static_cast<float>(1.0 + std::clamp(wanted, -limit, limit));
    return correction;
}

void ClockSync::Reset() {
    driftBins_.fill(0);
    driftFrames_ = 0;
    driftMax_ = 0.0;
    learnt_ = 0.0;
}

void ClockSync::Record(double drift) {
    const double bin = std::min(drift / kDriftBin, static_cast<double>(kDriftBins - 1));
    ++driftBins_[static_cast<size_t>(bin)];
    ++driftFrames_;
    driftMax_ = std::max(driftMax_, drift);
}

ClockSync::Drift ClockSync::drift() const {
    Drift drift;
    drift.frames = driftFrames_;
    if (driftFrames_ == 0) return drift;
    drift.max = driftMax_;
    // The sample of this rank, counted from 0 in ascending order, is the p99.
    const size_t rank = std::min(driftFrames_ - 1, driftFrames_ * 99 / 100);
    size_t below = 0;
    for (size_t bin = 0; bin < kDriftBins; ++bin) {
        below += driftBins_[bin];
        if (below > rank) {
            const double top = static_cast<double>(bin + 1) * kDriftBin;
            // The last bin has no upper edge, so the maximum stands in for it.
            drift.p99 = bin + 1 == kDriftBins ? driftMax_ : std::min(top, driftMax_);
            break;
        }
    }
    return drift;
}

}  // namespace engine
