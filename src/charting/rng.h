#pragma once
// The content pipeline's own seeded random source, so that the same source
// composes byte-identical songs, charts and covers on every build.

#include <cstdint>

namespace tempolane::charting {

class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Uniform integer in [0, n), n > 0.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Chance(double p) { return Unit() < p; }
    // Index picked by the given weights (all non-negative, not all zero).
    template <class Weights>
    int Pick(const Weights& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double r = Unit() * total;
        int i = 0;
        for (double w : weights) {
            if (r < w) return i;
            r -= w;
            ++i;
        }
        return i - 1;
    }

  private:
    uint64_t state_;
};

}  // namespace tempolane::charting
