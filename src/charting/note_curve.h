#pragma once
// The lateral offset of a row's centre at a chart time (milliseconds), one of
// four curves. The level places rows on it and the car-path model proves
// charts against the very same numbers.

#include <cmath>

namespace tempolane::charting {

inline float NoteCurve(float timeMs, int functionId) {
    float t = timeMs / 1000.0f;
    switch (functionId) {
        case 1:
            return std::cos(t);
        case 2:
            return std::sin(1.5707964f + t * 3.1415927f);
        case 3:
            return std::sin(t * 6.2831855f / 3.0f) + 0.5f * std::sin(t * (-12.566371f) / 3.0f);
        default:
            return std::sin(t);
    }
}

}  // namespace tempolane::charting
