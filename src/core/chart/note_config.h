#pragma once
// A song's chart: groups of entries, each entry a time in milliseconds from
// the start of the song and a key text saying what it is. Each group becomes
// one row on the road at the time of its first entry.

#include <memory>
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

// The most groups a chart may have. The longest shipped song has under 1,000
// rows; this leaves twenty times that for any real chart and bounds what a
// broken or hostile file can cost.
inline constexpr size_t kMaxChartGroups = 20000;

// What the reader left out of a chart file, by the file's own indices.
struct ChartDefect {
    enum class Kind {
        NotAGroup,      // an item of "infoList" that is not a list
        BadEntry,       // no numeric "time" or no text "pressKey"
        UnusableTime,   // a time too large for the game's 32-bit times
        EmptyGroup,     // a group left without entries
        TooManyGroups,  // `group` is the first one past the cap
    };
    Kind kind = Kind::BadEntry;
    size_t group = 0;   // index into "infoList"
    size_t entry = 0;   // BadEntry, UnusableTime: index into the group
    double time = 0.0;  // UnusableTime: the time as written
};

// The chart of a chart file's text, or nothing with the reason in `error`
// when the text is not a chart (not JSON, or no "infoList" list). Entries that
// break the format (no numeric "time", no text "pressKey") are left out, and a
// group left without entries is dropped: both with a warning naming `where`.
// Only the first `maxGroups` groups are read, with a warning when there are more.
// `defects`, when given, receives each thing left out, in file order.
std::optional<NoteConfig> ParseNoteConfig(std::string_view text, std::string_view where,
                                          std::string* error = nullptr,
                                          size_t maxGroups = kMaxChartGroups,
                                          std::vector<ChartDefect>* defects = nullptr);

// Merges every group whose first entry has exactly the time of an earlier
// group's first entry into that earlier group, appending its entries in their
// order. Groups keep the order of their first occurrence, and afterwards no
// two groups start at the same time. O(n log n) in the number of groups.
void MergeSameTimeGroups(NoteConfig& config);

// A chart file read the way a song uses it: parsed, then its same-time groups
// merged. Touches no shared state, so it runs on an asset worker.
// The chart is shared and never changed once read: the cache, the song and
// the level that plays it hold the same one.
struct LoadedChart {
    std::shared_ptr<const NoteConfig> config;
    std::string error;  // why there is none, worded to follow the address: "has no notes"
};
LoadedChart LoadChart(std::string_view text, std::string_view where,
                      size_t maxGroups = kMaxChartGroups);

}  // namespace tempolane
