#pragma once
// An axis-aligned rectangle in UI units: its lower-left corner and its size.
// A negative size is allowed (layouts can invert); Contains treats the two
// edges of each axis in either order.

#include <algorithm>

#include "engine/math/math.h"

namespace engine {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    static Rect FromMinMax(Vec2 min, Vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }

    bool Contains(Vec2 p) const {
        return std::min(x, xMax()) <= p.x && p.x <= std::max(x, xMax()) &&
               std::min(y, yMax()) <= p.y && p.y <= std::max(y, yMax());
    }
    // The common part; empty (zero size) when they do not meet.
    Rect Intersect(const Rect& other) const {
        Vec2 lo = glm::max(glm::min(min(), max()), glm::min(other.min(), other.max()));
        Vec2 hi = glm::min(glm::max(min(), max()), glm::max(other.min(), other.max()));
        hi = glm::max(hi, lo);
        return FromMinMax(lo, hi);
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
