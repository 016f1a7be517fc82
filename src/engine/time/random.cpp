/*
 * Maps raw 64-bit generator output to integer and floating-point ranges, both ends included.
 */
#include "engine/time/random.h"

#include <utility>

namespace engine {

int Random::Range(int a, int b) {
    if (a > b) std::swap(a, b);
    // Widened first, so the full int range gives 2^32 instead of overflowing.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t draw;
    do {
        draw = generator_();
    } while (draw >= limit);
    return static_cast<int>(a + static_cast<int64_t>(draw % span));
}

double Random::Value() {
    // Dividing 53 random bits by their largest value makes exactly 1.0 reachable.
    constexpr double kTop = static_cast<double>((uint64_t{1} << 53) - 1);
    return static_cast<double>(generator_() >> 11) / kTop;
}

float Random::Range(float a, float b) {
    return static_cast<float>(a + (static_cast<double>(b) - a) * Value());
}

}  // namespace engine
