#pragma once
// World-space shapes of trigger volumes (oriented boxes and spheres), their
// axis-aligned bounds, and the exact overlap test between any two of them.
// Touching counts as overlapping, so a contact at an exact edge is not lost.

#include <optional>
#include <variant>

#include "engine/math/math.h"

namespace engine {

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool Overlaps(const Bounds& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y &&
               other.min.y <= max.y && min.z <= other.max.z && other.min.z <= max.z;
    }
};

struct OrientedBox {
    Vec3 center{0.0f};
    Vec3 axes[3] = {kRight, kUp, kForward};  // unit and orthogonal
    Vec3 halfSize{0.5f};
};

struct Sphere {
    Vec3 center{0.0f};
    float radius = 0.5f;
};

using Shape = std::variant<OrientedBox, Sphere>;

Bounds BoundsOf(const Shape& shape);
bool Overlaps(const Shape& a, const Shape& b);
// Whether `a` and `b` touch at some moment while each slides in a straight line
// from where its centre was (`aFrom`, `bFrom`) to where it is now, keeping its
// present orientation and size. Exact for boxes and spheres that translate.
bool SweptOverlaps(const Shape& a, const Vec3& aFrom, const Shape& b, const Vec3& bFrom);
// The same, with the moment they first touch as a fraction of the way (0 at
// its start, 1 at its end); none when they never do.
std::optional<float> FirstTouch(const Shape& a, const Vec3& aFrom, const Shape& b,
                                const Vec3& bFrom);
Vec3 CenterOf(const Shape& shape);
// False when any coordinate is NaN or infinite (such a shape takes no part in contacts).
bool IsFinite(const Shape& shape);

}  // namespace engine
