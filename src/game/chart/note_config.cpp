/*
 * Turns chart text into a NoteConfig and, as a separate step on the finished config, folds
 * together groups that start at the same time. Parsing goes from ParseNoteConfig through ReadGroup
 * to ReadEntry. Bad entries and groups are counted in one Skipped shared by the whole parse, so a
 * flawed chart still loads and logs a single warning.
 */
#include "game/chart/note_config.h"

#include <cmath>
#include <limits>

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

// A group whose entries are all bad counts on both sides: with two bad entries in group 2, entries
// grows by 2, groups by 1, and first reads "group 2 entry 0".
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
    // An empty array gets here without a bad entry, so the place may still have to be recorded; a
    // group of only bad entries has already set it.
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
                                          std::string* error) {
    auto fail = [error](std::string reason) -> std::optional<NoteConfig> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // The last argument turns exceptions off: broken text comes back as a discarded value, which
    // the next line tests.
    engine::Json json = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return fail("not valid JSON");
    if (!json.is_object()) return fail("not a JSON object");
    auto list = json.find("infoList");
    if (list == json.end() || !list->is_array()) return fail("no \"infoList\" list");

    NoteConfig config;
    Skipped skipped;
    for (size_t g = 0; g < list->size(); ++g) {
        // g is the position in the file, which the warning reports. In infoList a group can sit
        // lower, since dropped groups leave no gap.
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
    auto& groups = config.infoList;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].empty()) continue;
        const float start = groups[i].front().time;
        for (size_t j = i + 1; j < groups.size();) {
            // Every later group is compared, so the list need not be sorted: starts of 1000, 2000,
            // 1000 become 1000, 2000. The match is exact, without tolerance. Appending leaves the
            // front entry in place, so `start` stays the time of groups[i].
            if (!groups[j].empty() && groups[j].front().time == start) {
                groups[i].insert(groups[i].end(), groups[j].begin(), groups[j].end());
                // The group that moves into slot j is looked at next.
                groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

}  // namespace tempolane
