#pragma once
// Small building blocks of the synthesiser: oscillators, noise and filters.

#include <cmath>
#include <cstdint>

namespace tempolane::content::dsp {

inline constexpr double kPi = 3.14159265358979323846;

inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Band-limited correction of a saw's jump (polyBLEP).
inline float Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct Saw {
    float phase = 0;
    float Next(float dt) {
        float v = 2.0f * phase - 1.0f - Blep(phase, dt);
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return v;
    }
};

struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) * (2.0f / 4294967296.0f) - 1.0f;
    }
};

struct OnePole {
    float y = 0;
    float Low(float x, float a) { return y += a * (x - y); }
};

inline float PoleCoefficient(double hz, double rate) {
    return static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / rate));
}

// Chamberlin state-variable low-pass with resonance; stable for cutoffs well below rate/6.
struct Svf {
    float low = 0, band = 0;
    float Low(float x, float f, float q) {
        low += f * band;
        float high = x - low - q * band;
        band += f * high;
        return low;
    }
};

}  // namespace tempolane::content::dsp
