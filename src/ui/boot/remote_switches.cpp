/*
 * Applies the text of the remote configuration to the switches in Global and returns the user
 * properties to report. Each key is read on its own: ParseSongSort takes the song order and
 * ReadSwitch the whole-number switches. A value that cannot be used goes to Reject and leaves just
 * its own target unchanged. Global is written in place, so the properties are gathered after the
 * last switch is read.
 */
#include "ui/boot/remote_switches.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/global.h"
#include "engine/json/json.h"
#include "engine/log/log.h"

namespace tempolane {

namespace {

constexpr const char* kSongSort = "song_sort";
constexpr const char* kInterType = "inter_type";
constexpr const char* kNextPosition = "next_position";
constexpr const char* kIsGuide = "isGuide";

// The value's text form: a text as it is, anything else as its JSON.
std::string TextOf(const engine::Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The whole text must be one number that fits an int, with spaces allowed around it. " 12 " gives
// 12, while "1.5", "+3", an empty text and an overflowing number give nothing.
std::optional<int> ParseWhole(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

void Reject(std::string_view key, const std::string& text, std::string_view why) {
    engine::Log::Warning("Remote Config: \"" + std::string(key) + "\" = \"" + text + "\" " +
                         std::string(why) + "; the default is kept");
}

void ReadSwitch(const engine::Json& config, const char* key, int& target) {
    auto it = config.find(key);
    if (it == config.end()) return;
    // Going through text lets the number 3 and the string "3" both set 3; a JSON true becomes
    // "true" and is rejected.
    const std::string text = TextOf(*it);
    if (std::optional<int> value = ParseWhole(text))
        target = *value;
    else
        Reject(key, text, "is not a whole number");
}

std::optional<std::vector<int>> ParseSongSort(const std::string& text,
                                              const std::function<bool(int)>& playable) {
    std::vector<int> order;
    size_t from = 0;
    // The <= lets an empty last entry be seen. "3,7" ends with `from` at 4, past its size of 3;
    // "3,7," has size 4, so one more pass reads an empty entry and rejects the list.
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        std::optional<int> id = ParseWhole(std::string_view(text).substr(from, comma - from));
        if (!id) {
            Reject(kSongSort, text, "is not a list of whole numbers");
            return std::nullopt;
        }
        order.push_back(*id);
        from = comma + 1;
    }
    // One playable song is enough to accept the list. Unplayable ids stay in it, so whoever reads
    // the order has to check each id.
    if (std::none_of(order.begin(), order.end(), playable)) {
        Reject(kSongSort, text, "names no playable song");
        return std::nullopt;
    }
    return order;
}

}  // namespace

RemoteSwitches ApplyRemoteConfig(const std::string& json, Global& global,
                                 const std::function<bool(int)>& playable) {
    engine::Log::Info("Remote Config:" + json);
    RemoteSwitches applied;
    // "{}" and shorter count as no configuration.
    if (json.size() <= 2) return applied;
    std::optional<engine::Json> config = engine::ParseJson(json, "Remote Config");
    // Returning without user properties tells the caller to send none.
    if (!config || !config->is_object()) {
        engine::Log::Warning("Remote Config: not a JSON object; every switch keeps its default");
        return applied;
    }
    std::string songSortText;
    if (auto it = config->find(kSongSort); it != config->end()) {
        songSortText = TextOf(*it);
        if (auto order = ParseSongSort(songSortText, playable)) global.songSort = *order;
    }
    ReadSwitch(*config, kInterType, global.interType);
    ReadSwitch(*config, kNextPosition, global.nextPosition);
    ReadSwitch(*config, kIsGuide, global.isGuide);
    KVItems properties;
    // The three numbers are the values now in force, default or remote. The song order is the text
    // as received, even if it was rejected, and is empty when the key is absent.
    properties.Add("isguide", global.isGuide)
        .Add("inter_type", global.interType)
        .Add("next_position", global.nextPosition)
        .Add("song_sort", songSortText);
    applied.userProperties = std::move(properties);
    return applied;
}

}  // namespace tempolane
