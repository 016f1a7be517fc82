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

}  // namespace engine
