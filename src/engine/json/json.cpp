/*
 * Turns text into Json values, refusing bad input with a warning that names `what`. The parse
 * functions measure the nesting on the raw text before a value is built, then parse with
 * exceptions off, so a failure comes back as nothing. The object forms also check the outermost
 * value, and the exact form parses through ExactNumbers to catch whole numbers that would be
 * rounded.
 */
#include "engine/json/json.h"

#include "engine/log/log.h"

namespace engine {

// Brackets are counted, not matched: "[}" comes out as depth 1 and is left for the parser to
// reject.
int JsonDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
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
            // The result is exact only up to `limit`: "[[[[" with a limit of 2 gives 3, not 4.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

namespace {

bool TooDeep(std::string_view text, std::string_view what) {
    if (JsonDepth(text, kMaxJsonDepth) <= kMaxJsonDepth) return false;
    Log::Warning(std::string(what) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                 " levels; refused");
    return true;
}

std::optional<Json> OnlyAnObject(std::optional<Json> value, std::string_view what) {
    // An empty value passes through without a second warning, since the failed parse has already
    // logged one.
    if (value && !value->is_object()) {
        Log::Warning(std::string(what) + ": expected a JSON object");
        return std::nullopt;
    }
    return value;
}

// Builds the value as the parser does, but takes a whole number that did not
// fit 64 bits (the parser hands it over as a real, with its text) as null.
class ExactNumbers : public nlohmann::detail::json_sax_dom_parser<Json> {
  public:
    ExactNumbers(Json& root, int& rounded) : json_sax_dom_parser(root, false), rounded_(rounded) {}

    bool number_float(double value, const std::string& text) {
        // 18446744073709551616, one past the unsigned 64-bit range, has no point or exponent and
        // becomes null; 1e30 was written as a real and is kept.
        if (text.find_first_of(".eE") != std::string::npos)
            return json_sax_dom_parser::number_float(value, text);
        ++rounded_;
        return null();
    }

  private:
    int& rounded_;
};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    if (TooDeep(text, what)) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        Log::Warning(std::string(what) + ": not valid JSON");
        return std::nullopt;
    }
    return value;
}

std::optional<Json> ParseJsonObject(std::string_view text, std::string_view what) {
    return OnlyAnObject(ParseJson(text, what), what);
}

std::optional<Json> ParseJsonObjectExact(std::string_view text, std::string_view what,
                                         int& rounded) {
    rounded = 0;
    if (TooDeep(text, what)) return std::nullopt;
    Json value;
    ExactNumbers builder(value, rounded);
    // number_float hides the base's function instead of overriding it, so sax_parse must get a
    // pointer to ExactNumbers itself.
    if (!Json::sax_parse(text.begin(), text.end(), &builder) || builder.is_errored()) {
        Log::Warning(std::string(what) + ": not valid JSON");
        return std::nullopt;
    }
    return OnlyAnObject(std::move(value), what);
}

}  // namespace engine
