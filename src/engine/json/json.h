#pragma once
// Thin helpers over nlohmann::ordered_json: members keep their insertion
// order, output is compact, and maps keyed by integers are written as objects
// whose member names are the keys in decimal.

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Compact text: no indentation, no spaces.
inline std::string ToCompact(const Json& value) {
    return value.dump();
}

// Parses text; on a syntax error logs a warning naming `what` and returns nothing.
std::optional<Json> ParseJson(std::string_view text, std::string_view what);

// Parses text that must hold a JSON object; anything else is refused the same way.
std::optional<Json> ParseJsonObject(std::string_view text, std::string_view what);

template <class V>
Json IntMapToJson(const std::map<int, V>& map) {
    Json out = Json::object();
    for (const auto& [key, value] : map) out[std::to_string(key)] = value;
    return out;
}

// Reads an object with decimal member names; members whose name is not a
// whole number are skipped. Throws nlohmann's type_error when a value has the
// wrong type, like any other conversion.
// A colour written as "#RRGGBB[AA]" text or an [r, g, b(, a)] array of 0..1
// numbers (alpha 1 when left out); nothing for any other value.
std::optional<Color> ColorFromJson(const Json& value);

// The integer a member name stands for ("12"), or nothing for any other text.
inline std::optional<int> ParseIntKey(std::string_view name) {
    int key = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), key);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return key;
}

template <class V>
std::map<int, V> IntMapFromJson(const Json& object) {
    std::map<int, V> out;
    if (!object.is_object()) return out;
    for (const auto& [name, value] : object.items()) {
        if (auto key = ParseIntKey(name)) out[*key] = value.template get<V>();
    }
    return out;
}

}  // namespace engine
