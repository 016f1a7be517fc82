#pragma once
// A small floating-point RGBA canvas for the art pipeline: shapes are drawn
// from signed distances (negative inside) with an anti-aliased edge, glows
// fall off with distance, and the result is written as an 8-bit PNG. Pure
// arithmetic in a fixed order, so the same calls give the same bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "palette.h"

namespace tempolane::content {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
Rgba Of(Rgb8 colour, float alpha = 1.0f);
Rgba Mix(Rgba x, Rgba y, float t);
Rgba Scale(Rgba colour, float factor);  // rgb only

float Smoothstep(float edge0, float edge1, float x);
bool IsPowerOfTwo(int value);

// Signed distances in the shape's own units.
float CircleSdf(float x, float y, float radius);
float BoxSdf(float x, float y, float halfWidth, float halfHeight, float corner = 0.0f);
float DiamondSdf(float x, float y, float radius);
float SegmentSdf(float x, float y, float ax, float ay, float bx, float by);

class Canvas {
  public:
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});
    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Runs `shade` for every pixel with u, v in [0, 1] at pixel centres (v down).
    void Shade(const std::function<Rgba(float u, float v, Rgba under)>& shade);
    // Lays `colour` over the canvas where `sdf` (in pixels) is negative, with a
    // one-pixel soft edge.
    void FillShape(const std::function<float(float x, float y)>& sdf, Rgba colour);
    // Adds light that falls off as exp(-d / reach) outside the shape.
    void Glow(const std::function<float(float x, float y)>& sdf, Rgba colour, float reach);

    // 8-bit RGBA, rows top to bottom.
    std::vector<uint8_t> Bytes() const;

  private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// Over-composites `top` on `bottom` (straight alpha).
Rgba Over(Rgba top, Rgba bottom);

// PNG bytes of 8-bit RGBA pixels (empty on failure).
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace tempolane::content
