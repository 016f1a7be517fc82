/*
 * Paints a square picture one pixel at a time, then packs it as a JPEG in memory or on disk.
 * Colours are floats from 0 to 1 until the last step. The star list is drawn once from the seed
 * before the pixel loop, and the motif function turns each position into a weight for blending the
 * accent over gradient and glow. The vignette darkens that result last.
 */
#include "charting/cover.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "charting/rng.h"

namespace tempolane::charting {

namespace {

struct Color {
    float r, g, b;
};
Color Of(Rgb c) {
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f};
}
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Eases from 0 at e0 to 1 at e1, flat outside; the edges must differ, since their gap is the
// divisor. Halfway gives 0.25 * 2 = 0.5.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// How strongly the motif covers a pixel (u, v in [-1, 1], v down).
float MotifAt(Motif motif, float u, float v, const std::vector<float>& stars) {
    float r = std::sqrt(u * u + v * v);
    switch (motif) {
        case Motif::Sun: {
            float disc = 1 - Smooth(0.40f, 0.42f, std::sqrt(u * u + (v + 0.1f) * (v + 0.1f)));
            // Cuts begin exactly at v = 0, because 2 * 18 is a multiple of the period 2.
            float stripes = v > 0.0f && std::fmod((v + 2) * 18.0f, 2.0f) < 0.7f ? 0.0f : 1.0f;
            return disc * stripes;
        }
        case Motif::Waves: {
            float w = 0;
            for (int i = 0; i < 6; ++i) {
                float y = 0.1f + i * 0.15f + 0.05f * std::sin(u * 6 + i);
                w = std::max(w, 1 - Smooth(0.0f, 0.02f, std::fabs(v - y)));
            }
            return w;
        }
        case Motif::Stars:
        case Motif::Comet: {
            float s = 0;
            // Stars are stored as x, y, radius triples.
            for (size_t i = 0; i + 2 < stars.size(); i += 3) {
                float d = std::hypot(u - stars[i], v - stars[i + 1]);
                s = std::max(s, 1 - Smooth(0.0f, stars[i + 2], d));
            }
            if (motif == Motif::Comet) {
                // A tail along the diagonal ending in a bright head.
                float along = (u - v) * 0.7071f, across = (u + v) * 0.7071f;
                // The tail's half-width grows from 0.04 at the head to 0.16 at its far end, where
                // its brightness reaches 0.
                float tail =
                    along < 0.3f && along > -0.9f
                        ? 1 - Smooth(0.0f, 0.04f + 0.1f * (0.3f - along), std::fabs(across))
                        : 0;
                float head = 1 - Smooth(0.06f, 0.1f, std::hypot(along - 0.3f, across));
                s = std::max({s, tail * (along + 0.9f) / 1.2f, head});
            }
            return s;
        }
        case Motif::Grid: {
            if (v < 0.05f) return 0;
            float depth = 0.3f / (v + 0.01f);
            // fmod keeps its dividend's sign, so 100.5 keeps it positive: u * depth * 4 stays
            // above -20. The half puts a line at u = 0.
            float gx = std::fabs(std::fmod(u * depth * 4 + 100.5f, 1.0f) - 0.5f);
            float gy = std::fabs(std::fmod(depth * 3 + 100.5f, 1.0f) - 0.5f);
            return (1 - Smooth(0.02f, 0.05f, std::min(gx, gy))) * Smooth(0.05f, 0.3f, v);
        }
        case Motif::Diamonds: {
            float d = std::fabs(u) + std::fabs(v);
            float ring = std::fmod(d * 6, 1.0f);
            return d < 0.9f ? 1 - Smooth(0.05f, 0.12f, std::fabs(ring - 0.5f)) : 0;
        }
        case Motif::Rings: {
            float ring = std::fmod(r * 7, 1.0f);
            return (1 - Smooth(0.08f, 0.14f, std::fabs(ring - 0.5f))) *
                   (1 - Smooth(0.6f, 0.95f, r));
        }
        case Motif::Mountains: {
            float ridge1 = 0.25f + 0.18f * std::fabs(std::sin(u * 3.1f)) + 0.05f * std::sin(u * 11);
            float ridge2 =
                0.45f + 0.12f * std::fabs(std::sin(u * 2.3f + 1)) + 0.03f * std::sin(u * 17);
            // The lower ridge is tested first, as its pixels mostly lie below the other ridge too.
            return v > ridge2 ? 1.0f : (v > ridge1 ? 0.55f : 0.0f);
        }
    }
    return 0;
}

}  // namespace

std::vector<uint8_t> DrawCover(const CoverLook& plan) {
    const int n = kCoverSize;
    Color top = Of(plan.top), bottom = Of(plan.bottom), accent = Of(plan.accent);
    Rng rng(plan.seed ^ 0xC0FFEEu);
    std::vector<float> stars;
    for (int i = 0; i < 60; ++i) {
        stars.push_back(static_cast<float>(rng.Unit() * 2 - 1));
        stars.push_back(static_cast<float>(rng.Unit() * 2 - 1));
        // Multiplying two draws favours small stars, between 0.004 and 0.024. The order of draws
        // fixes the picture for a seed.
        stars.push_back(static_cast<float>(0.004 + rng.Unit() * rng.Unit() * 0.02));
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(n) * n * 3);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Sampling pixel centres keeps the range symmetric, about -0.998 to 0.998.
            float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
            Color c = Mix(top, bottom, Smooth(-1.0f, 1.0f, v));
            float glow = std::exp(-3.0f * (u * u + (v + 0.1f) * (v + 0.1f)));
            c = Mix(c, accent, 0.25f * glow);
            c = Mix(c, accent, MotifAt(plan.motif, u, v, stars));
            float vignette = 1 - 0.35f * Smooth(0.6f, 1.45f, std::sqrt(u * u + v * v));
            uint8_t* p = &rgb[(static_cast<size_t>(y) * n + x) * 3];
            // Clamping before scaling keeps the rounded value at 255 or less, so it fits the byte.
            p[0] = static_cast<uint8_t>(std::clamp(c.r * vignette, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g * vignette, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b * vignette, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
    return rgb;
}

// The buffer must hold size * size * 3 bytes; this isn't checked. The writer hands over its output
// in pieces, so the callback appends, and a failure drops any partial bytes.
std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int size) {
    std::string out;
    auto append = [](void* context, void* data, int bytes) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), bytes);
    };
    if (stbi_write_jpg_to_func(append, &out, size, size, 3, rgb.data(), 90) == 0) return {};
    return out;
}

bool WriteJpeg(const std::string& path, const std::vector<uint8_t>& rgb, int size) {
    return stbi_write_jpg(path.c_str(), size, size, 3, rgb.data(), 90) != 0;
}

}  // namespace tempolane::charting
