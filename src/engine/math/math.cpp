/*
 * Converts between Euler angles, quaternions and hex colours, and interpolates them. FromEuler and
 * ToEuler are a pair: the matrix entries ToEuler reads hold only for the y * x * z product that
 * FromEuler builds, so a change to one needs the same change in the other.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>

namespace engine {
namespace {

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself, which lies outside the range;
    // such values become 0. Ordinary input is unaffected: -90 gives 270 and 725 gives 5.
    if (wrapped >= 360.0f - 1e-4f) wrapped = 0.0f;
    return wrapped;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat FromEuler(const Vec3& degrees) {
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) *
           AngleAxis(degrees.z, kForward);
}

Vec3 ToEuler(const Quat& q) {
    // For R = Ry * Rx * Rz: R(1,2) = -sin x, R(0,2)/R(2,2) give y, R(1,0)/R(1,1) give z.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm stores matrices by column, so the indices are swapped to read as row, column.
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the entry just past 1, where asin would return NaN.
    float sinX = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold the whole turn about the vertical into y.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)),
            WrapDegrees(glm::degrees(z))};
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    // Unlike Slerp, t is not clamped, so 1.5 goes half the distance beyond b.
    return a + (b - a) * t;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float length = glm::length(forward);
    // Written as a negated comparison so that a NaN length also gives the identity.
    if (!(length > 1e-12f)) return IdentityQuat();
    Vec3 f = forward / length;
    Vec3 right = glm::cross(up, f);
    if (!(glm::length(right) > 1e-6f)) {
        // Looking along `up`: a pure pitch, keeping the world x axis as the right.
        right = std::abs(f.x) < 0.9f ? kRight - f * f.x : kForward - f * f.z;
    }
    // The cross product shrinks as forward nears up, so it needs scaling to unit length before it
    // can serve as a matrix column.
    right = glm::normalize(right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, glm::cross(f, right), f)));
}

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts at 1 and stays there for six digits: "#FF8000" gives 1, 128/255, 0, 1.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = HexDigit(text[2 * i]);
        int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace engine
