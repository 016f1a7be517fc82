/*
 * Turns text into Json values without letting a parse error throw. ParseJsonObject builds on
 * ParseJson, which first has JsonDepth scan the raw characters, because the depth must be known
 * before the parser builds any nested value. Each refusal logs one warning that starts with the
 * caller's label and yields nothing.
 */
#include "engine/json/json.h"

#include "engine/log/log.h"

namespace engine {

int JsonDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string and a bracket behind it stays uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // With a limit of 64, the 65th open bracket returns 65 at once and the rest goes
            // unread.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    if (JsonDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        Log::Warning(std::string(what) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                     " levels; refused");
        return std::nullopt;
    }
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        Log::Warning(std::string(what) + ": not valid JSON");
        return std::nullopt;
    }
    return value;
}

std::optional<Json> ParseJsonObject(std::string_view text, std::string_view what) {
    auto value = ParseJson(text, what);
    // An empty result passes straight through, since ParseJson has already logged the reason.
    if (value && !value->is_object()) {
        Log::Warning(std::string(what) + ": expected a JSON object");
        return std::nullopt;
    }
    return value;
}

}  // namespace engine
