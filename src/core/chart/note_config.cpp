/*
 * Turns chart text into groups of notes, dropping what breaks the format instead of refusing the
 * whole chart. LoadChart runs the full path: ParseNoteConfig reads the groups entry by entry and
 * collects a defect for each thing left out, then groups that start together are merged. Only text
 * without a usable "infoList", or a chart left with no groups, counts as a failure.
 */
#include "core/chart/note_config.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <map>

#include "engine/json/json.h"
#include "engine/log/log.h"

namespace tempolane {
namespace {

using Defect = ChartDefect::Kind;

// One entry of a group, or nothing with a defect when it breaks the format.
std::optional<NoteData> ReadEntry(const engine::Json& entry, size_t group, size_t index,
                                  std::vector<ChartDefect>& defects) {
    // For anything but an object both iterators become end(), so the single test below covers a
    // wrong type, a missing field and a field of the wrong kind.
    auto time = entry.is_object() ? entry.find("time") : entry.end();
    auto key = entry.is_object() ? entry.find("pressKey") : entry.end();
    if (time == entry.end() || !time->is_number() || key == entry.end() || !key->is_string()) {
        defects.push_back({Defect::BadEntry, group, index});
        return std::nullopt;
    }
    double ms = time->get<double>();
    // Times are kept as float; one that does not fit would place a row at infinity.
    if (!std::isfinite(ms) || std::fabs(ms) > std::numeric_limits<float>::max()) {
        defects.push_back({Defect::UnusableTime, group, index, ms});
        return std::nullopt;
    }
    // A float holds whole milliseconds exactly up to 16,777,216, about 4.6 hours; later times are
    // rounded.
    return NoteData{static_cast<float>(ms), key->get<std::string>()};
}

// A bad entry costs only itself. When no entry survives, the group gets its own EmptyGroup defect
// on top of those of its entries.
std::vector<NoteData> ReadGroup(const engine::Json& group, size_t index,
                                std::vector<ChartDefect>& defects) {
    std::vector<NoteData> notes;
    if (!group.is_array()) {
        defects.push_back({Defect::NotAGroup, index});
        return notes;
    }
    for (size_t i = 0; i < group.size(); ++i)
        if (auto note = ReadEntry(group[i], index, i, defects)) notes.push_back(std::move(*note));
    if (notes.empty()) defects.push_back({Defect::EmptyGroup, index});
    return notes;
}

std::string Where(const ChartDefect& defect) {
    std::string at = "group " + std::to_string(defect.group);
    // Only these two kinds carry an entry index that means something. Both indices count from 0,
    // as in the file.
    if (defect.kind == Defect::BadEntry || defect.kind == Defect::UnusableTime)
        at += " entry " + std::to_string(defect.entry);
    return at;
}

void WarnLeftOut(std::string_view where, const std::vector<ChartDefect>& defects) {
    size_t entries = 0, groups = 0;
    const ChartDefect* first = nullptr;
    for (const ChartDefect& d : defects) {
        // ParseNoteConfig logs the group limit in a warning of its own.
        if (d.kind == Defect::TooManyGroups) continue;
        bool entry = d.kind == Defect::BadEntry || d.kind == Defect::UnusableTime;
        // A group of two bad entries counts as two entries and one group.
        ++(entry ? entries : groups);
        if (!first) first = &d;
    }
    if (!first) return;
    engine::Log::Warning(std::string(where) + ": left out " + std::to_string(entries) +
                         " entries without a numeric \"time\" and a text \"pressKey\" and " +
                         std::to_string(groups) + " empty or malformed groups (first at " +
                         Where(*first) + ")");
}

}  // namespace

// Counts every entry whatever its key, so coins, traps and empty slots are included.
size_t NoteConfig::NoteCount() const {
    size_t count = 0;
    for (const auto& group : infoList) count += group.size();
    return count;
}

// On failure `error` gets the reason and `defects` is left untouched; on success it is the other
// way round. Dropped entries and groups do not make it fail, so the result may hold no groups.
std::optional<NoteConfig> ParseNoteConfig(std::string_view text, std::string_view where,
                                          std::string* error, size_t maxGroups,
                                          std::vector<ChartDefect>* defects) {
    auto fail = [error](std::string reason) -> std::optional<NoteConfig> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    std::optional<engine::Json> json = engine::ParseJson(text, where);
    if (!json) return fail("not valid JSON");
    if (!json->is_object()) return fail("not a JSON object");
    auto list = json->find("infoList");
    if (list == json->end() || !list->is_array()) return fail("no \"infoList\" list");

    std::vector<ChartDefect> found;
    size_t groups = list->size();
    if (groups > maxGroups) {
        engine::Log::Warning(std::string(where) + ": " + std::to_string(groups) +
                             " groups, more than the " + std::to_string(maxGroups) +
                             " a chart may have; the rest after group " +
                             std::to_string(maxGroups - 1) + " is left out");
        // With five groups and a limit of three, groups 0 to 2 are read and the rest are not even
        // checked for defects.
        groups = maxGroups;
    }
    NoteConfig config;
    config.infoList.reserve(groups);
    for (size_t g = 0; g < groups; ++g) {
        // Defects carry the position in the file. It can differ from the position in `config`,
        // because dropped groups leave no gap there.
        std::vector<NoteData> notes = ReadGroup((*list)[g], g, found);
        if (!notes.empty()) config.infoList.push_back(std::move(notes));
    }
    WarnLeftOut(where, found);
    if (groups < list->size()) found.push_back({Defect::TooManyGroups, groups});
    if (defects) *defects = std::move(found);
    return config;
}

// Groups are matched by the time of their first note alone, wherever they stand in the list.
// Starts of 100, 200 and 100 become two groups, the first holding its own notes followed by those
// of the third. The notes keep their own times.
void MergeSameTimeGroups(NoteConfig& config) {
    std::vector<std::vector<NoteData>> merged;
    merged.reserve(config.infoList.size());
    // Slot in `merged` of the first group starting at each time. Equal floats
    // share a key (0 and -0 too); a NaN start equals nothing and stays alone.
    std::map<float, size_t> firstAt;
    for (auto& group : config.infoList) {
        // A NaN must stay out of the map, whose ordering it would break.
        if (group.empty() || std::isnan(group.front().time)) {
            merged.push_back(std::move(group));
            continue;
        }
        // merged.size() is the slot the push below will fill, so it has to be taken before the
        // push. If the time is already known, the map keeps the earlier slot.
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
    std::optional<NoteConfig> parsed = ParseNoteConfig(text, where, &reason, maxGroups);
    if (!parsed) {
        // Worded to follow the chart's name, as in "is not a chart (not valid JSON)".
        loaded.error = "is not a chart (" + reason + ")";
        return loaded;
    }
    MergeSameTimeGroups(*parsed);
    if (parsed->infoList.empty()) {
        loaded.error = "has no notes";
        return loaded;
    }
    // `config` is set only here, so a failed load is told by its `error` text. From here on the
    // chart is shared as const.
    loaded.config = std::make_shared<const NoteConfig>(std::move(*parsed));
    return loaded;
}

}  // namespace tempolane
