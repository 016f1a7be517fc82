/*
 * Paints in floating point with straight alpha and turns the result into PNG bytes. FillShape and
 * Glow sample a caller's distance function at each pixel centre, in pixels, and turn the distance
 * into coverage or light. Channels may climb past 1 while painting and are cut to range only in
 * Bytes, whose output has the layout EncodePng expects.
 */
#include "canvas.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace tempolane::content {

Rgba Of(Rgb8 colour, float alpha) {
    return {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, alpha};
}

Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Rgba Scale(Rgba colour, float factor) {
    return {colour.r * factor, colour.g * factor, colour.b * factor, colour.a};
}

// The edges may be given in falling order: with edges 1 and 0 the result runs from 1 at x = 0 down
// to 0 at x = 1. They must differ, as their difference is the divisor.
float Smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

bool IsPowerOfTwo(int value) {
    // The mask clears the lowest set bit: 8 & 7 is 0, but 12 & 11 is 8. Zero would pass the mask
    // too, hence the first test.
    return value > 0 && (value & (value - 1)) == 0;
}

float CircleSdf(float x, float y, float radius) {
    return std::sqrt(x * x + y * y) - radius;
}

float BoxSdf(float x, float y, float halfWidth, float halfHeight, float corner) {
    // Shrinks the box by the corner radius, so that taking the radius off the distance at the end
    // rounds the corners without growing the box. With half sizes 4, corner 1 and the point (6,
    // 0), qx is 3 and the result is 3 - 1 = 2.
    float qx = std::fabs(x) - halfWidth + corner, qy = std::fabs(y) - halfHeight + corner;
    float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) +
                              std::max(qy, 0.0f) * std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - corner;
}

float DiamondSdf(float x, float y, float radius) {
    return (std::fabs(x) + std::fabs(y) - radius) * 0.70710678f;
}

float SegmentSdf(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

Rgba Over(Rgba top, Rgba bottom) {
    float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    // Straight colours are weighted by their alpha, then divided by the joint alpha:
    // half-transparent red over opaque blue gives 0.5 red, 0.5 blue and alpha 1.
    auto channel = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b), a};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Shade(const std::function<Rgba(float, float, Rgba)>& shade) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Rgba& pixel = At(x, y);
            pixel = shade((x + 0.5f) / width_, (y + 0.5f) / height_, pixel);
        }
    }
}

void Canvas::FillShape(const std::function<float(float, float)>& sdf, Rgba colour) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // A pixel centre on the outline is half covered; coverage reaches 1 half a pixel
            // inside and 0 half a pixel outside.
            float cover = std::clamp(0.5f - sdf(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            if (cover <= 0) continue;
            Rgba top = colour;
            top.a *= cover;
            At(x, y) = Over(top, At(x, y));
        }
    }
}

void Canvas::Glow(const std::function<float(float, float)>& sdf, Rgba colour, float reach) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float d = std::max(sdf(x + 0.5f, y + 0.5f), 0.0f);
            float light = std::exp(-d / reach) * colour.a;
            if (light < 1e-3f) continue;
            Rgba& pixel = At(x, y);
            // Light is added, not composited, so overlapping glows brighten each other. Alpha can
            // only rise here, which lets a glow show on a transparent canvas.
            pixel.r += colour.r * light;
            pixel.g += colour.g * light;
            pixel.b += colour.b * light;
            pixel.a = std::max(pixel.a, std::min(light, 1.0f));
        }
    }
}

std::vector<uint8_t> Canvas::Bytes() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    auto byte = [](float value) {
        return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    for (const Rgba& p : pixels_)
        out.insert(out.end(), {byte(p.r), byte(p.g), byte(p.b), byte(p.a)});
    return out;
}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out;
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(
            static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4)) return {};
    return out;
}

}  // namespace tempolane::content
