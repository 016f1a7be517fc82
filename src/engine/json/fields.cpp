/*
 * Converts parsed JSON values into C++ types: a reader returns an empty optional when the value's
 * kind, size or range does not fit, and leaves the fallback to its caller. Whole numbers go
 * through WholeNumber, reals through NarrowToFloat, and vectors and colour arrays through
 * ReadFloats, one element at a time. Fields looks up keys in one object and logs warnings that
 * name where_ and the key. The warnings only report, so applying the default or the cap is up to
 * the calling code.
 */
#include "engine/json/fields.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr size_t kPreviewLength = 80;
constexpr double kLargestExactReal = 9007199254740992.0;  // 2^53

// The whole number a JSON number stands for, as a double-free check where it
// can be: integers are compared as integers, reals must have no fraction.
template <class I>
std::optional<I> WholeNumber(const Json& value) {
    using Limits = std::numeric_limits<I>;
    // Must come before the signed test, because is_number_integer is true for unsigned values too:
    // 2^63 read as int64_t would turn negative and pass the range check.
    if (value.is_number_unsigned()) {
        auto n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(Limits::max())) return std::nullopt;
        return static_cast<I>(n);
    }
    if (value.is_number_integer()) {
        auto n = value.get<int64_t>();
        if (n < static_cast<int64_t>(Limits::min()) || n > static_cast<int64_t>(Limits::max()))
            return std::nullopt;
        return static_cast<I>(n);
    }
    if (value.is_number_float()) {
        double n = value.get<double>();
        // Both bounds exact in a double: -2^31 / 2^31 and -2^63 / 2^63.
        const double low = static_cast<double>(Limits::min());
        // One past the maximum, so the comparison with it excludes equality: for int, 2147483647.0
        // passes and 2147483648.0 does not.
        const double high = -low;
        if (!std::isfinite(n) || std::trunc(n) != n || n < low || n >= high) return std::nullopt;
        // Past 2^53 a real stands for many whole numbers: the parser turns a whole
        // number beyond 64 bits (-9223372036854775809) into one, which is not what was written.
        if (std::fabs(n) > kLargestExactReal) return std::nullopt;
        return static_cast<I>(n);
    }
    return std::nullopt;
}

// A bad element part way leaves the earlier ones written, so `out` counts only when this returns
// true.
template <size_t N>
bool ReadFloats(const Json& value, float (&out)[N]) {
    if (!value.is_array() || value.size() != N) return false;
    for (size_t i = 0; i < N; ++i) {
        std::optional<float> n = ReadFloat(value[i]);
        if (!n) return false;
        out[i] = *n;
    }
    return true;
}

}  // namespace

std::optional<int> ReadInt(const Json& value) {
    return WholeNumber<int>(value);
}

std::optional<int64_t> ReadInt64(const Json& value) {
    return WholeNumber<int64_t>(value);
}

std::optional<float> ReadFloat(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    return NarrowToFloat(value.get<double>());
}

std::optional<bool> ReadBool(const Json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<std::string> ReadText(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<Vec2> ReadVec2(const Json& value) {
    float v[2];
    if (!ReadFloats(value, v)) return std::nullopt;
    return Vec2(v[0], v[1]);
}

std::optional<Vec3> ReadVec3(const Json& value) {
    float v[3];
    if (!ReadFloats(value, v)) return std::nullopt;
    return Vec3(v[0], v[1], v[2]);
}

// The array's length picks the form: [1, 0, 0] gets alpha 1, while [1, 0, 0, 0.5] fails the first
// read on size and is taken by the second.
std::optional<Color> ColorFromJson(const Json& value) {
    if (value.is_string()) return Color::FromHex(value.get<std::string>());
    float channels[4] = {1, 1, 1, 1};
    float rgb[3];
    if (ReadFloats(value, rgb)) return Color{rgb[0], rgb[1], rgb[2], 1.0f};
    if (ReadFloats(value, channels))
        return Color{channels[0], channels[1], channels[2], channels[3]};
    return std::nullopt;
}

// One item that is not a string rejects the whole list; an empty array gives an empty list, not
// nullopt.
std::optional<std::vector<std::string>> ReadTextList(const Json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const Json& item : value) {
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::optional<int> NarrowToInt(long long value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The range is tested before the cast, which is undefined for a double beyond float's range: 1e39
// is refused, while 1e-50 passes and becomes 0. NaN needs isfinite, since it compares false with
// the limit.
std::optional<float> NarrowToFloat(double value) {
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

std::string Preview(const Json& value) {
    // Parsed values are at most kMaxJsonDepth deep, so the dump is bounded too.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() <= kPreviewLength) return text;
    return text.substr(0, kPreviewLength) + "…";
}

// A key set to null counts as absent, and so does any key when the value is not an object.
const Json* Fields::Find(std::string_view key) const {
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(std::string(key));
    return it == object_.end() || it->is_null() ? nullptr : &*it;
}

void Fields::WarnKind(std::string_view key, std::string_view expected) const {
    const Json* value = Find(key);
    Warn(key, "should be " + std::string(expected) + ", got " + (value ? Preview(*value) : "null"));
}

void Fields::WarnCapped(std::string_view key, std::string_view cap) const {
    const Json* value = Find(key);
    Log::Warning(where_ + ": \"" + std::string(key) + "\" is " + (value ? Preview(*value) : "null") +
                 ", more than " + std::string(cap) + "; " + std::string(cap) + " is used");
}

void Fields::Warn(std::string_view key, std::string_view why) const {
    Log::Warning(where_ + ": \"" + std::string(key) + "\" " + std::string(why) +
                 "; the default is used");
}

}  // namespace engine
