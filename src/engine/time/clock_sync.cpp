/*
 * Turns the gap between clock and target into one of three answers: a jump of the clock, a move of
 * the song, or a rate near 1. Every gap that is a number is also recorded for the drift figures.
 */
#include "engine/time/clock_sync.h"

#include <algorithm>
#include <cmath>

namespace engine {

ClockSync::Correction ClockSync::Follow(double clock, double target, double frame) {
    Correction correction;
    double behind = target - clock;
    if (std::isnan(behind)) return correction;
    drift_.push_back(static_cast<float>(std::fabs(behind)));
    if (behind > settings_.snapAfter) {
        correction.catchUp = static_cast<float>(behind);
        return correction;
    }
    if (behind < -settings_.snapAfter) {
        correction.moveSong = true;
        return correction;
    }
    // Once a rate has been learnt it must keep being applied, even when the error is tiny.
    if (std::fabs(behind) <= settings_.deadband && learnt_ == 0.0) return correction;
    double limit = settings_.maxTrim;
    // With the defaults, 0.002 s behind and nothing learnt gives 0.002 / 0.1 = 0.02, a rate of
    // 1.02.
    double wanted = learnt_ + behind / settings_.settle;
    // Learning stops while the trim is at its limit, so it cannot wind up.
    if (std::fabs(wanted) < limit && frame > 0.0)
        learnt_ = std::clamp(learnt_ + behind * frame / (settings_.settle * settings_.learn),
                             -limit, limit);
    correction.rate = static_cast<float>(1.0 + std::clamp(wanted, -limit, limit));
    return correction;
}

ClockSync::Drift ClockSync::drift() const {
    Drift drift;
    drift.frames = drift_.size();
    if (drift_.empty()) return drift;
    std::vector<float> sorted = drift_;
    // For 200 samples the rank is 198; the cap keeps it within the vector.
    size_t rank = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(rank), sorted.end());
    drift.p99 = sorted[rank];
    drift.max = *std::max_element(drift_.begin(), drift_.end());
    return drift;
}

}  // namespace engine
