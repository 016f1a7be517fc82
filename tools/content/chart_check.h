#pragma once
// Validation of a chart file: its structure, its keys, the order and density
// of its groups, and whether a good player can play it (a note of every row
// within reach of the car, no trap that cannot be avoided).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chart.h"

namespace tempolane::content {

// What the checker assumes of a good player and of the objects' sizes.
inline constexpr double kMaxEntriesPerSecond = 16;  // in any one-second window, "None" aside
inline constexpr double kSteerSpeed = 15;           // lateral units per second a player manages
inline constexpr double kNoteReach = 0.6;           // the car takes a note this far to its side
inline constexpr double kTrapReach = 0.9;           // and touches a trap this close

struct ChartIssue {
    int group = -1;  // index into "infoList"; -1 for the file as a whole
    std::string reason;
};

struct ChartSummary {
    int groups = 0;
    std::map<std::string, int> entriesByKind;
    double lengthSeconds = 0;  // time of the last row
    double meanPerSecond = 0;  // entries per second over the chart's length
    double peakPerSecond = 0;  // most entries in a one-second window
};

struct ChartReport {
    std::vector<ChartIssue> errors;
    ChartSummary summary;
    bool Ok() const { return errors.empty(); }
};

// Parses and checks a chart file's text.
ChartReport CheckChartText(std::string_view text);
// Checks an already-structured chart (keys, order, density, playability).
ChartReport CheckChart(const Chart& chart);
// Groups (indices) where no note can be reached or a trap cannot be avoided,
// under any of the level's curves; the chart must be sorted by time.
std::vector<ChartIssue> PlayabilityIssues(const Chart& chart);

// "file: 312 groups, 400 entries (Key 300, ...), 1.2/s mean, 5/s peak, 118.3 s"
std::string FormatSummary(const ChartSummary& summary);
// "file: group 12: reason"
std::string FormatIssue(std::string_view file, const ChartIssue& issue);

}  // namespace tempolane::content
