#pragma once
// Readers for the fields that render components take from a template's JSON.
// A missing key gives the fallback quietly; a value of the wrong type gives
// the fallback and a warning that names the component (`what`) and the key.

#include <optional>
#include <string>
#include <string_view>

#include "engine/json/json.h"
#include "engine/math/math.h"

namespace engine::renderjson {

// The member `key` of an object, or null when `props` is not an object or lacks it.
const Json* Member(const Json& props, std::string_view key);

float Float(const Json& props, std::string_view key, float fallback, std::string_view what);
int Int(const Json& props, std::string_view key, int fallback, std::string_view what);
bool Bool(const Json& props, std::string_view key, bool fallback, std::string_view what);
std::string String(const Json& props, std::string_view key, std::string_view fallback,
                   std::string_view what);
Color ColorValue(const Json& props, std::string_view key, Color fallback, std::string_view what);

// Logs that `key` of `what` has the wrong shape, saying what it should be.
void WarnShape(std::string_view what, std::string_view key, std::string_view expected);

}  // namespace engine::renderjson
