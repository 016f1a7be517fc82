#pragma once
// A song's chart: groups of entries, each entry a time in milliseconds from
// the start of the song and a key text saying what it is. Each group becomes
// one row on the road at the time of its first entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tempolane {

struct NoteData {
    float time = 0.0f;  // milliseconds from the start of the song
    std::string pressKey;

    bool operator==(const NoteData&) const = default;
};

struct NoteConfig {
    std::vector<std::vector<NoteData>> infoList;

    // Entries over all groups.
    size_t NoteCount() const;
};

// The chart of a chart file's text, or nothing with the reason in `error`
// when the text is not a chart (not JSON, or no "infoList" list). Entries that
// break the format (no numeric "time", no text "pressKey") are left out, and a
// group left without entries is dropped: both with a warning naming `where`.
std::optional<NoteConfig> ParseNoteConfig(std::string_view text, std::string_view where,
                                          std::string* error = nullptr);

// Merges every group whose first entry has exactly the time of an earlier
// group's first entry into that earlier group, appending its entries in their
// order. Groups keep the order of their first occurrence, and afterwards no
// two groups start at the same time.
void MergeSameTimeGroups(NoteConfig& config);

}  // namespace tempolane
