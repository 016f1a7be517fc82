#pragma once
// Vectors, quaternions and colours, with the engine's frame: x to the right,
// y up, z forward, left-handed, angles in degrees. Euler angles apply z first,
// then x, then y, so a positive x pitches the forward axis down and a positive
// y turns +z towards +x.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string_view>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

inline Quat IdentityQuat() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation from Euler angles in degrees (z, then x, then y).
Quat FromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), that FromEuler maps back to `q`.
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
// The rotation that turns +z to `forward` with its y axis as close to `up` as it
// allows (a tangent along +x is a yaw of 90). Identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    // Reads "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out).
    static std::optional<Color> FromHex(std::string_view text);

    friend bool operator==(const Color&, const Color&) = default;
};

Color Lerp(const Color& a, const Color& b, float t);

}  // namespace engine
