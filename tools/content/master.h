#pragma once
// The master stage of every song: gain to one loudness for the whole game, a
// gentle look-ahead limiter under a true-peak ceiling, and the measurement
// that proves both.

#include <cmath>

#include "loudness.h"

namespace tempolane::content {

inline constexpr double kTargetLufs = -16;
inline constexpr double kLufsTolerance = 0.5;
inline constexpr double kMaxTruePeakDb = -1;
// The limiter aims lower, so that MP3 encoding cannot push a peak over.
inline constexpr double kLimiterCeilingDb = -1.8;

struct MasterReport {
    double lufs = 0;
    double truePeakDb = 0;
    bool Ok() const {
        return std::abs(lufs - kTargetLufs) <= kLufsTolerance && truePeakDb <= kMaxTruePeakDb;
    }
};

// Masters `mix` (interleaved stereo) in place to `targetLufs`.
MasterReport Master(StereoSamples& mix, int rate, double targetLufs = kTargetLufs);

// Peak limiter: no sample above `ceiling` (linear), gain eased in over a few
// milliseconds before each peak and released over `releaseSeconds`.
void Limit(StereoSamples& mix, int rate, float ceiling, double releaseSeconds = 0.08);

}  // namespace tempolane::content
