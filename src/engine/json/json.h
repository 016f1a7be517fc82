#pragma once
// Thin helpers over nlohmann::ordered_json: members keep their insertion
// order, output is compact, and maps keyed by integers are written as objects
// whose member names are the keys in decimal. Every text is parsed through
// ParseJson, which refuses nesting deeper than kMaxJsonDepth so that no reader,
// copy or dump of a parsed value can run out of stack. Typed values are read
// through engine/json/fields.h.

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Arrays and objects inside each other; deeper text is refused.
constexpr int kMaxJsonDepth = 64;

// Compact text: no indentation, no spaces.
inline std::string ToCompact(const Json& value) {
    return value.dump();
}

// Parses text; on a syntax error or nesting deeper than kMaxJsonDepth logs a
// warning naming `what` and returns nothing.
std::optional<Json> ParseJson(std::string_view text, std::string_view what);

// Parses text that must hold a JSON object; anything else is refused the same way.
std::optional<Json> ParseJsonObject(std::string_view text, std::string_view what);

// Like ParseJsonObject, for text that must come back exactly as it was read:
// a whole number written beyond 64 bits, which the parser could only keep as
// a rounded real (and a later dump would write in that other form), becomes
// null instead. `rounded` counts them.
std::optional<Json> ParseJsonObjectExact(std::string_view text, std::string_view what,
                                         int& rounded);

// The deepest nesting of arrays and objects in `text`, brackets inside strings
// not counted; stops counting once past `limit`.
int JsonDepth(std::string_view text, int limit);

template <class V>
Json IntMapToJson(const std::map<int, V>& map) {
    Json out = Json::object();
    for (const auto& [key, value] : map) out[std::to_string(key)] = value;
    return out;
}

// The integer a member name stands for ("12"), or nothing for any other text.
inline std::optional<int> ParseIntKey(std::string_view name) {
    int key = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), key);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return key;
}

}  // namespace engine
