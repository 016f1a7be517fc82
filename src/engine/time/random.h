#pragma once
// The seeded random source that game code draws from. The mapping from the
// generator's bits to ranges is our own (std distributions differ between
// standard libraries), so a seed gives the same draws everywhere.

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : generator_(seed) {}
    void Seed(uint64_t seed) { generator_.seed(seed); }

    // Uniform integer in [a, b], both ends included (a > b is swapped).
    int Range(int a, int b);
    // Uniform float in [a, b], both ends included.
    float Range(float a, float b);
    // Uniform in [0, 1], both ends included.
    double Value();

  private:
    std::mt19937_64 generator_;
};

}  // namespace engine
