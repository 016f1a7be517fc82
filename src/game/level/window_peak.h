#pragma once
// How many of a sorted run of values fall within one window of `width` at
// most: how many effects started at those times (or places) can be under way
// at once, so the level makes that many at set-up.

#include <algorithm>
#include <cstddef>
#include <span>

namespace tempolane {

inline size_t MostWithin(std::span<const float> ascending, float width) {
    size_t most = 0;
    for (size_t first = 0, last = 0; last < ascending.size(); ++last) {
        while (ascending[last] - ascending[first] >= width) ++first;
        most = std::max(most, last - first + 1);
    }
    return most;
}

}  // namespace tempolane
