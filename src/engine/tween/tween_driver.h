#pragma once
// What a tween animates: a driver reads the start value when the tween starts
// and writes the value at each eased position. The generic value driver
// (getter + setter + end value) is the one path that every tween kind, in
// the engine and above it, is built on.

#include <concepts>
#include <type_traits>
#include <utility>

#include "engine/math/math.h"

namespace engine {

// Interpolation for each value type a tween can drive; `t` may leave [0, 1]
// (Back and Elastic overshoot).
inline float TweenLerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 TweenLerp(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * t;
}
inline Vec3 TweenLerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline Color TweenLerp(const Color& a, const Color& b, float t) {
    return Lerp(a, b, t);
}
// Rotations turn along the shorter arc (and past its ends when the ease overshoots).
inline Quat TweenLerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, t));
}

template <class T>
concept Tweenable = std::copyable<T> && requires(const T& a, const T& b, float t) {
    { TweenLerp(a, b, t) } -> std::convertible_to<T>;
};

namespace detail {

class TweenDriver {
  public:
    virtual ~TweenDriver() = default;
    // Reads the start value (called once, when the tween starts after its delay).
    virtual void Capture() = 0;
    // Writes the value at eased position `eased`; exactly 0 writes the start
    // value and exactly 1 the end value, so loops and ends land exactly.
    virtual void Apply(float eased) = 0;
};

template <Tweenable T, class Getter, class Setter>
class ValueDriver final : public TweenDriver {
  public:
    ValueDriver(Getter getter, Setter setter, T end)
        : getter_(std::move(getter)),
          setter_(std::move(setter)),
          start_(end),
          end_(std::move(end)) {}

    void Capture() override { start_ = static_cast<T>(getter_()); }
    void Apply(float eased) override {
        if (eased == 1.0f) {
            setter_(end_);
        } else if (eased == 0.0f) {
            setter_(start_);
        } else {
            setter_(static_cast<T>(TweenLerp(start_, end_, eased)));
        }
    }

  private:
    Getter getter_;
    Setter setter_;
    T start_;
    T end_;
};

}  // namespace detail
}  // namespace engine
