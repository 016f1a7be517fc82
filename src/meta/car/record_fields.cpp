/*
 * Looks up one member of a JSON object and converts it, giving a default instead of failing. The
 * readers share one path: `Member` finds the value, the reader checks its kind and range, and
 * `WarnKind` logs a value that is present but cannot be used.
 */
#include "meta/car/record_fields.h"

#include <cmath>
#include <limits>

#include "engine/log/log.h"

namespace tempolane::record {
namespace {

// A JSON null counts as absent, so it gives the default without a warning. The result points into
// `object` and is good only while that lives unchanged.
const engine::Json* Member(const engine::Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void WarnKind(std::string_view where, std::string_view key, std::string_view wanted,
              const engine::Json& value) {
    engine::Log::Warning(std::string(where) + ": \"" + std::string(key) + "\" should be " +
                         std::string(wanted) + " but is " + value.dump() + "; the default is used");
}

}  // namespace

int ReadInt(const engine::Json& object, std::string_view key, int fallback,
            std::string_view where) {
    const engine::Json* value = Member(object, key);
    if (!value) return fallback;
    // A double holds both int limits exactly, so the range test keeps the cast from overflowing:
    // 25.5 and 3000000000 both end in the warning and the default.
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    if (value->is_number()) {
        double number = value->get<double>();
        // A whole number written as a real (25.0) is still a whole number.
        if (std::isfinite(number) && number == std::floor(number) && number >= kLow &&
            number <= kHigh)
            return static_cast<int>(number);
    }
    WarnKind(where, key, "a whole number", *value);
    return fallback;
}

float ReadFloat(const engine::Json& object, std::string_view key, float fallback,
                std::string_view where) {
    const engine::Json* value = Member(object, key);
    if (!value) return fallback;
    if (value->is_number()) {
        double number = value->get<double>();
        // 1e39 is finite as a double but larger than any float, so it is refused before the cast.
        if (std::isfinite(number) && std::abs(number) <= std::numeric_limits<float>::max())
            return static_cast<float>(number);
    }
    WarnKind(where, key, "a number", *value);
    return fallback;
}

std::string ReadString(const engine::Json& object, std::string_view key, std::string_view where) {
    const engine::Json* value = Member(object, key);
    if (!value) return {};
    if (value->is_string()) return value->get<std::string>();
    WarnKind(where, key, "a text", *value);
    return {};
}

}  // namespace tempolane::record
