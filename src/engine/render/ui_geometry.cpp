/*
 * Builds the triangles of one UI image in a unit square and maps each vertex to pixels and texture
 * coordinates as it is appended. AppendImageTriangles picks the shape from the fill mode; the
 * border counts just when there is no fill. A plain image or a linear fill is one quad, a
 * nine-slice is nine quads, and a radial fill is a fan of triangles around the centre.
 */
#include "engine/render/ui_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/texture.h"

namespace engine {
namespace {

// Maps the image's unit square (s right, t up) to pixels and texture.
struct Frame {
    const UiImage& image;

    // Corners 0, 1 and 3 serve as bottom-left, top-left and bottom-right. The fourth follows from
    // them, so a rotated or skewed image works as long as it is a parallelogram.
    Vec2 At(Vec2 st) const {
        const Vec2 bl = image.corners[0], tl = image.corners[1], br = image.corners[3];
        return bl + (br - bl) * st.x + (tl - bl) * st.y;
    }
    // v runs against t: t = 0 reads uvMax.y and t = 1 reads uvMin.y.
    Vec2 Uv(Vec2 st) const {
        return {image.uvMin.x + (image.uvMax.x - image.uvMin.x) * st.x,
                image.uvMax.y + (image.uvMin.y - image.uvMax.y) * st.y};
    }
    void Triangle(Vec2 a, Vec2 b, Vec2 c, std::vector<UiVertex>& out) const {
        for (Vec2 p : {a, b, c}) out.push_back({At(p), Uv(p), image.color});
    }
    void Quad(Vec2 lo, Vec2 hi, std::vector<UiVertex>& out) const {
        Triangle(lo, {lo.x, hi.y}, hi, out);
        Triangle(lo, hi, {hi.x, lo.y}, out);
    }
};

// A quad whose pixel cuts (sx, ty) and texture cuts differ: the nine-slice pieces.
void SlicedQuad(const Frame& f, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
                std::vector<UiVertex>& out) {
    auto vertex = [&](float s, float t, float u, float v) {
        out.push_back({f.At({s, t}), f.Uv({u, v}), f.image.color});
    };
    vertex(lo.x, lo.y, uvLo.x, uvLo.y);
    vertex(lo.x, hi.y, uvLo.x, uvHi.y);
    vertex(hi.x, hi.y, uvHi.x, uvHi.y);
    vertex(lo.x, lo.y, uvLo.x, uvLo.y);
    vertex(hi.x, hi.y, uvHi.x, uvHi.y);
    vertex(hi.x, lo.y, uvHi.x, uvLo.y);
}

// The border holds left, bottom, right, top in texels. With width 100, side borders of 20, scale 1
// and a 64-texel span, sCut is 0, 0.2, 0.8, 1 and uCut is 0, 0.3125, 0.6875, 1: the corners keep
// their size and the middle stretches.
void NineSlice(const Frame& f, std::vector<UiVertex>& out) {
    const UiImage& image = f.image;
    const float width = glm::length(image.corners[3] - image.corners[0]);
    const float height = glm::length(image.corners[1] - image.corners[0]);
    const Texture* texture = image.texture;
    const float texW = texture && texture->width > 0 ? static_cast<float>(texture->width) : 1.0f;
    const float texH = texture && texture->height > 0 ? static_cast<float>(texture->height) : 1.0f;
    const float spanU = std::max((image.uvMax.x - image.uvMin.x) * texW, 1e-6f);
    const float spanV = std::max((image.uvMax.y - image.uvMin.y) * texH, 1e-6f);
    const Vec4 b = image.border;
    // Corners that would overlap in a small rectangle share its size.
    const float fitX = std::min(1.0f, width / std::max((b.x + b.z) * image.borderScale, 1e-6f));
    // For height 30 and borders of 20 + 20 at scale 1 the factor is 0.75: each border takes 15
    // pixels and the middle row shrinks to nothing.
    const float fitY = std::min(1.0f, height / std::max((b.y + b.w) * image.borderScale, 1e-6f));
    const float sCut[4] = {0.0f, b.x * image.borderScale * fitX / std::max(width, 1e-6f),
                           1.0f - b.z * image.borderScale * fitX / std::max(width, 1e-6f), 1.0f};
    const float tCut[4] = {0.0f, b.y * image.borderScale * fitY / std::max(height, 1e-6f),
                           1.0f - b.w * image.borderScale * fitY / std::max(height, 1e-6f), 1.0f};
    // Neither borderScale nor the fit enters here, so a shrunken corner still shows its whole
    // piece of the texture.
    const float uCut[4] = {0.0f, b.x / spanU, 1.0f - b.z / spanU, 1.0f};
    const float vCut[4] = {0.0f, b.y / spanV, 1.0f - b.w / spanV, 1.0f};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            SlicedQuad(f, {sCut[column], tCut[row]}, {sCut[column + 1], tCut[row + 1]},
                       {uCut[column], vCut[row]}, {uCut[column + 1], vCut[row + 1]}, out);
}

// The point where a ray from the centre along `d` leaves the unit square.
Vec2 OnSquare(Vec2 d) {
    // `d` must not be zero. For (0.6, 0.8) reach is 0.625, which puts the point at (0.875, 1) on
    // the top edge.
    const float reach = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * reach;
}

void Radial(const Frame& f, std::vector<UiVertex>& out) {
    const UiImage& image = f.image;
    constexpr float kQuarter = std::numbers::pi_v<float> * 0.5f;
    static constexpr Vec2 kStarts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Vec2 start = kStarts[std::clamp(image.fillOrigin, 0, 3)];
    const float sweep = image.fillAmount * 4.0f * kQuarter;
    const float turn = image.fillClockwise ? 1.0f : -1.0f;
    auto direction = [&](float angle) {
        // From the top, start (0, 1), a = 90° gives (1, 0), the right side.
        const float a = angle * turn;
        // Clockwise on a screen whose y grows upwards.
        return Vec2(start.x * std::cos(a) + start.y * std::sin(a),
                    -start.x * std::sin(a) + start.y * std::cos(a));
    };
    // Between the square's corners (45° past each side's middle) its edge is straight.
    float from = 0.0f;
    while (from < sweep) {
        // The next corner after `from`: 0° gives 45°, and 45° gives 135°. A 90° sweep is thus two
        // triangles, 0° to 45° and 45° to 90°.
        const float corner = (std::floor((from + kQuarter * 0.5f) / kQuarter) + 0.5f) * kQuarter;
        // When `from` sits on a corner, rounding can yield that same corner again; adding a
        // quarter keeps the loop moving.
        const float to = std::min(sweep, corner > from + 1e-6f ? corner : corner + kQuarter);
        f.Triangle(Vec2(0.5f), OnSquare(direction(from)), OnSquare(direction(to)), out);
        from = to;
    }
}

}  // namespace

void AppendImageTriangles(const UiImage& image, std::vector<UiVertex>& out) {
    const Frame f{image};
    const float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    switch (image.fill) {
        case UiFill::None:
            if (image.border != Vec4(0.0f)) return NineSlice(f, out);
            return f.Quad({0, 0}, {1, 1}, out);
        case UiFill::Horizontal:
        case UiFill::Vertical: {
            if (amount <= 0.0f) return;
            // Origin 1 fills from the right or top, other values from the left or bottom. An
            // amount of 0.25 from the far side covers 0.75 to 1, and the texture is cut alike, not
            // squeezed.
            const bool fromFar = image.fillOrigin == 1;
            const float lo = fromFar ? 1.0f - amount : 0.0f;
            if (image.fill == UiFill::Horizontal) return f.Quad({lo, 0}, {lo + amount, 1}, out);
            return f.Quad({0, lo}, {1, lo + amount}, out);
        }
        case UiFill::Radial360:
            if (amount <= 0.0f) return;
            return Radial(f, out);
    }
}

}  // namespace engine
