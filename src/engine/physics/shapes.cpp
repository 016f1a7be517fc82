#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace engine {
namespace {

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The pair is tested along its relative motion: `d0` and `d1` are the offsets
// of the second shape's centre from the first's at the start and the end of
// the step, with both shapes' orientations and sizes as they are now. Every
// test reduces to the plain overlap test when d0 == d1, and gives the first
// moment of touch as a fraction of the step (0 when they touch from the start).

// The closest approach of the two centres along the way decides; the moment
// is the first root of |d0 + v t| = reach before it.
std::optional<float> Overlap(const Sphere& a, const Sphere& b, const Vec3& d0, const Vec3& d1) {
    Vec3 v = d1 - d0;
    float length2 = glm::dot(v, v);
    float closest = length2 > 0.0f ? std::clamp(-glm::dot(d0, v) / length2, 0.0f, 1.0f) : 0.0f;
    Vec3 d = d0 + v * closest;
    float reach = a.radius + b.radius;
    if (glm::dot(d, d) > reach * reach) return std::nullopt;
    float c = glm::dot(d0, d0) - reach * reach;
    if (c <= 0.0f) return 0.0f;
    float half = glm::dot(d0, v);
    float root = (-half - std::sqrt(std::max(half * half - length2 * c, 0.0f))) / length2;
    return std::clamp(root, 0.0f, closest);
}

// Squared distance from a point (relative to the box's centre) to the box.
float DistanceSquared(const OrientedBox& box, const Vec3& d) {
    float outside = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float excess = std::abs(glm::dot(d, box.axes[i])) - box.halfSize[i];
        if (excess > 0.0f) outside += excess * excess;
    }
    return outside;
}

// The distance from the sphere's centre to the box is convex along a straight
// path, so a ternary search finds a moment inside; bisection then narrows down
// the first one.
std::optional<float> Overlap(const OrientedBox& box, const Sphere& sphere, const Vec3& d0,
                             const Vec3& d1) {
    const float reach = sphere.radius * sphere.radius;
    auto at = [&](float t) { return DistanceSquared(box, d0 + (d1 - d0) * t); };
    auto inside = [&](float t) { return at(t) <= reach; };
    if (inside(0.0f)) return 0.0f;
    std::optional<float> found;
    if (inside(1.0f)) found = 1.0f;
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; !found && d0 != d1 && i < 48 && high - low > 1e-7f; ++i) {
        float m1 = low + (high - low) / 3.0f;
        float m2 = high - (high - low) / 3.0f;
        if (inside(m1))
            found = m1;
        else if (inside(m2))
            found = m2;
        else if (at(m1) < at(m2))
            high = m2;
        else
            low = m1;
    }
    if (!found) return std::nullopt;
    float outside = 0.0f;
    float in = *found;
    for (int i = 0; i < 32 && in - outside > 1e-7f; ++i) {
        float middle = (outside + in) * 0.5f;
        (inside(middle) ? in : outside) = middle;
    }
    return in;
}

std::optional<float> Overlap(const Sphere& sphere, const OrientedBox& box, const Vec3& d0,
                             const Vec3& d1) {
    return Overlap(box, sphere, -d0, -d1);
}

// Narrows [low, high] to the moments at which |p| <= reach, p going linearly
// from p0 to p1. False once nothing is left.
bool KeepOverlapping(float p0, float p1, float reach, float& low, float& high) {
    if (std::abs(p0) <= reach && std::abs(p1) <= reach) return true;
    float v = p1 - p0;
    if (v == 0.0f) return false;
    float enter = (-reach - p0) / v;
    float leave = (reach - p0) / v;
    if (enter > leave) std::swap(enter, leave);
    low = std::max(low, enter);
    high = std::min(high, leave);
    return low <= high;
}

// Separating-axis test over the 3 + 3 face normals and the 9 edge cross
// products; along the motion, each axis keeps the moments at which the
// projections overlap, and the boxes touch if some moment is left on all: the
// first of them is when they meet.
std::optional<float> Overlap(const OrientedBox& a, const OrientedBox& b, const Vec3& d0,
                             const Vec3& d1) {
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
    const Vec3 t0(glm::dot(d0, a.axes[0]), glm::dot(d0, a.axes[1]), glm::dot(d0, a.axes[2]));
    const Vec3 t1(glm::dot(d1, a.axes[0]), glm::dot(d1, a.axes[1]), glm::dot(d1, a.axes[2]));
    const Vec3& ea = a.halfSize;
    const Vec3& eb = b.halfSize;
    float low = 0.0f;
    float high = 1.0f;

    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (!KeepOverlapping(t0[i], t1[i], ea[i] + rb, low, high)) return std::nullopt;
    }
    auto alongB = [&](const Vec3& t, int j) {
        return t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    };
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (!KeepOverlapping(alongB(t0, j), alongB(t1, j), ra + eb[j], low, high))
            return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3;
        int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3;
            int j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            auto edge = [&](const Vec3& t) { return t[i2] * r[i1][j] - t[i1] * r[i2][j]; };
            if (!KeepOverlapping(edge(t0), edge(t1), ra + rb, low, high)) return std::nullopt;
        }
    }
    return low;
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

Vec3 CenterOf(const Shape& shape) {
    return std::visit([](const auto& s) { return s.center; }, shape);
}

bool Overlaps(const Shape& a, const Shape& b) {
    Vec3 d = CenterOf(b) - CenterOf(a);
    return std::visit([&](const auto& x, const auto& y) { return Overlap(x, y, d, d); }, a, b)
        .has_value();
}

std::optional<float> FirstTouch(const Shape& a, const Vec3& aFrom, const Shape& b,
                                const Vec3& bFrom) {
    Vec3 d0 = bFrom - aFrom;
    Vec3 d1 = CenterOf(b) - CenterOf(a);
    return std::visit([&](const auto& x, const auto& y) { return Overlap(x, y, d0, d1); }, a, b);
}

bool SweptOverlaps(const Shape& a, const Vec3& aFrom, const Shape& b, const Vec3& bFrom) {
    return FirstTouch(a, aFrom, b, bFrom).has_value();
}

bool IsFinite(const Shape& shape) {
    return std::visit([](const auto& s) { return IsFiniteShape(s); }, shape);
}

}  // namespace engine
