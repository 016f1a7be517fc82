#include "engine/physics/shapes.h"

#include <cmath>

namespace engine {
namespace {

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Overlap(const Sphere& a, const Sphere& b) {
    Vec3 d = b.center - a.center;
    float reach = a.radius + b.radius;
    return glm::dot(d, d) <= reach * reach;
}

bool Overlap(const OrientedBox& box, const Sphere& sphere) {
    // The distance from the centre to the box, measured along the box's own axes.
    Vec3 d = sphere.center - box.center;
    float outside = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float excess = std::abs(glm::dot(d, box.axes[i])) - box.halfSize[i];
        if (excess > 0.0f) outside += excess * excess;
    }
    return outside <= sphere.radius * sphere.radius;
}

bool Overlap(const Sphere& sphere, const OrientedBox& box) {
    return Overlap(box, sphere);
}

// Separating-axis test over the 3 + 3 face normals and the 9 edge cross products.
bool Overlap(const OrientedBox& a, const OrientedBox& b) {
    // The small bias keeps near-parallel edges (cross products close to zero) from
    // reporting a false separation through rounding.
    constexpr float kBias = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kBias;
        }
    }
    Vec3 d = b.center - a.center;
    float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const Vec3& ea = a.halfSize;
    const Vec3& eb = b.halfSize;

    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(dist) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3;
        int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3;
            int j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(dist) > ra + rb) return false;
        }
    }
    return true;
}

Bounds BoundsOfShape(const OrientedBox& box) {
    Vec3 extent(0.0f);
    for (int i = 0; i < 3; ++i) extent += glm::abs(box.axes[i]) * box.halfSize[i];
    return {box.center - extent, box.center + extent};
}

Bounds BoundsOfShape(const Sphere& sphere) {
    Vec3 extent(sphere.radius);
    return {sphere.center - extent, sphere.center + extent};
}

bool IsFiniteShape(const OrientedBox& box) {
    return IsFinite(box.center) && IsFinite(box.halfSize) && IsFinite(box.axes[0]) &&
           IsFinite(box.axes[1]) && IsFinite(box.axes[2]);
}

bool IsFiniteShape(const Sphere& sphere) {
    return IsFinite(sphere.center) && std::isfinite(sphere.radius);
}

}  // namespace

Bounds BoundsOf(const Shape& shape) {
    return std::visit([](const auto& s) { return BoundsOfShape(s); }, shape);
}

bool Overlaps(const Shape& a, const Shape& b) {
    return std::visit([](const auto& x, const auto& y) { return Overlap(x, y); }, a, b);
}

bool IsFinite(const Shape& shape) {
    return std::visit([](const auto& s) { return IsFiniteShape(s); }, shape);
}

}  // namespace engine
