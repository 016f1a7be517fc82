#include "engine/json/json.h"

#include "engine/log/log.h"

namespace engine {

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        Log::Warning(std::string(what) + ": not valid JSON");
        return std::nullopt;
    }
    return value;
}

std::optional<Json> ParseJsonObject(std::string_view text, std::string_view what) {
    auto value = ParseJson(text, what);
    if (value && !value->is_object()) {
        Log::Warning(std::string(what) + ": expected a JSON object");
        return std::nullopt;
    }
    return value;
}

std::optional<Color> ColorFromJson(const Json& value) {
    if (value.is_string()) return Color::FromHex(value.get<std::string>());
    if (!value.is_array() || value.size() < 3 || value.size() > 4) return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return std::nullopt;
        channels[i] = value[i].get<float>();
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace engine
