#include "core/chart/note_config.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <map>

#include "engine/json/json.h"
#include "engine/log/log.h"

namespace tempolane {
namespace {

// One entry of a group, or nothing when it breaks the format.
std::optional<NoteData> ReadEntry(const engine::Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto time = entry.find("time");
    auto key = entry.find("pressKey");
    if (time == entry.end() || !time->is_number() || key == entry.end() || !key->is_string())
        return std::nullopt;
    double ms = time->get<double>();
    // Times are kept as float; one that does not fit would place a row at infinity.
    if (!std::isfinite(ms) || std::fabs(ms) > std::numeric_limits<float>::max())
        return std::nullopt;
    return NoteData{static_cast<float>(ms), key->get<std::string>()};
}

struct Skipped {
    size_t entries = 0;
    size_t groups = 0;
    std::string first;  // where the first bad entry or group sits
};

std::vector<NoteData> ReadGroup(const engine::Json& group, size_t index, Skipped& skipped) {
    std::vector<NoteData> notes;
    if (!group.is_array()) {
        ++skipped.groups;
        if (skipped.first.empty()) skipped.first = "group " + std::to_string(index);
        return notes;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        if (auto note = ReadEntry(group[i])) {
            notes.push_back(std::move(*note));
            continue;
        }
        ++skipped.entries;
        if (skipped.first.empty())
            skipped.first = "group " + std::to_string(index) + " entry " + std::to_string(i);
    }
    if (notes.empty()) {
        ++skipped.groups;
        if (skipped.first.empty()) skipped.first = "group " + std::to_string(index);
    }
    return notes;
}

}  // namespace

size_t NoteConfig::NoteCount() const {
    size_t count = 0;
    for (const auto& group : infoList) count += group.size();
    return count;
}

std::optional<NoteConfig> ParseNoteConfig(std::string_view text, std::string_view where,
                                          std::string* error, size_t maxGroups) {
    auto fail = [error](std::string reason) -> std::optional<NoteConfig> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    std::optional<engine::Json> json = engine::ParseJson(text, where);
    if (!json) return fail("not valid JSON");
    if (!json->is_object()) return fail("not a JSON object");
    auto list = json->find("infoList");
    if (list == json->end() || !list->is_array()) return fail("no \"infoList\" list");

    size_t groups = list->size();
    if (groups > maxGroups) {
        engine::Log::Warning(std::string(where) + ": " + std::to_string(groups) +
                             " groups, more than the " + std::to_string(maxGroups) +
                             " a chart may have; the rest after group " +
                             std::to_string(maxGroups - 1) + " is left out");
        groups = maxGroups;
    }
    NoteConfig config;
    config.infoList.reserve(groups);
    Skipped skipped;
    for (size_t g = 0; g < groups; ++g) {
        std::vector<NoteData> notes = ReadGroup((*list)[g], g, skipped);
        if (!notes.empty()) config.infoList.push_back(std::move(notes));
    }
    if (skipped.entries > 0 || skipped.groups > 0)
        engine::Log::Warning(std::string(where) + ": left out " + std::to_string(skipped.entries) +
                             " entries without a numeric \"time\" and a text \"pressKey\" and " +
                             std::to_string(skipped.groups) +
                             " empty or malformed groups (first at " + skipped.first + ")");
    return config;
}

void MergeSameTimeGroups(NoteConfig& config) {
    std::vector<std::vector<NoteData>> merged;
    merged.reserve(config.infoList.size());
    // Slot in `merged` of the first group starting at each time. Equal floats
    // share a key (0 and -0 too); a NaN start equals nothing and stays alone.
    std::map<float, size_t> firstAt;
    for (auto& group : config.infoList) {
        if (group.empty() || std::isnan(group.front().time)) {
            merged.push_back(std::move(group));
            continue;
        }
        auto [slot, isFirst] = firstAt.try_emplace(group.front().time, merged.size());
        if (isFirst) {
            merged.push_back(std::move(group));
            continue;
        }
        auto& earliest = merged[slot->second];
        earliest.insert(earliest.end(), std::make_move_iterator(group.begin()),
                        std::make_move_iterator(group.end()));
    }
    config.infoList = std::move(merged);
}

LoadedChart LoadChart(std::string_view text, std::string_view where, size_t maxGroups) {
    LoadedChart loaded;
    std::string reason;
    loaded.config = ParseNoteConfig(text, where, &reason, maxGroups);
    if (!loaded.config) {
        loaded.error = "is not a chart (" + reason + ")";
        return loaded;
    }
    MergeSameTimeGroups(*loaded.config);
    if (loaded.config->infoList.empty()) {
        loaded.config.reset();
        loaded.error = "has no notes";
    }
    return loaded;
}

}  // namespace tempolane
