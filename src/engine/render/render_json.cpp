/*
 * Reads single typed values out of a JSON object without ever failing the load. Each typed reader
 * looks its key up through Member, returns the fallback quietly when that gives null, and
 * otherwise checks the JSON type before converting. A value that fails the check goes through
 * WarnShape and also ends as the fallback.
 */
#include "engine/render/render_json.h"

#include <limits>

#include "engine/log/log.h"

namespace engine::renderjson {

const Json* Member(const Json& props, std::string_view key) {
    if (!props.is_object()) return nullptr;
    auto it = props.find(std::string(key));
    // The pointer leads into props itself, so it is good only while props lives unchanged. A key
    // that is present with a JSON null still gives a pointer, so the readers warn about it instead
    // of treating it as missing.
    return it == props.end() ? nullptr : &*it;
}

void WarnShape(std::string_view what, std::string_view key, std::string_view expected) {
    Log::Warning(std::string(what) + ": '" + std::string(key) + "' should be " +
                 std::string(expected) + "; keeping the default");
}

float Float(const Json& props, std::string_view key, float fallback, std::string_view what) {
    const Json* value = Member(props, key);
    if (!value) return fallback;
    if (value->is_number()) return value->get<float>();
    WarnShape(what, key, "a number");
    return fallback;
}

int Int(const Json& props, std::string_view key, int fallback, std::string_view what) {
    const Json* value = Member(props, key);
    if (!value) return fallback;
    // A whole number that fits; 3.0 counts, 3.5 and 1e20 do not.
    if (value->is_number()) {
        double number = value->get<double>();
        // The range tests come before the cast because converting a double that does not fit an
        // int is undefined. The round trip then finds fractions: 3.5 casts to 3, which differs
        // from 3.5, so it falls through to the warning.
        if (number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max() &&
            number == static_cast<double>(static_cast<int>(number)))
            return static_cast<int>(number);
    }
    WarnShape(what, key, "a whole number");
    return fallback;
}

bool Bool(const Json& props, std::string_view key, bool fallback, std::string_view what) {
    const Json* value = Member(props, key);
    if (!value) return fallback;
    // Numbers do not count as booleans: 0 or 1 here warns and gives the fallback.
    if (value->is_boolean()) return value->get<bool>();
    WarnShape(what, key, "true or false");
    return fallback;
}

std::string String(const Json& props, std::string_view key, std::string_view fallback,
                   std::string_view what) {
    const Json* value = Member(props, key);
    if (!value) return std::string(fallback);
    if (value->is_string()) return value->get<std::string>();
    WarnShape(what, key, "text");
    return std::string(fallback);
}

Color ColorValue(const Json& props, std::string_view key, Color fallback, std::string_view what) {
    const Json* value = Member(props, key);
    if (!value) return fallback;
    if (auto color = ColorFromJson(*value)) return *color;
    WarnShape(what, key, "a colour (\"#RRGGBB[AA]\" or [r, g, b, a])");
    return fallback;
}

}  // namespace engine::renderjson
