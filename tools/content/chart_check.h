#pragma once
// Validation of a chart file: its structure, its keys, the order, spacing
// and density of its groups, and whether a flawless player can clear it with
// a full combo under every road curve the level may pick (car_path.h).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chart.h"

namespace tempolane::content {

inline constexpr double kMaxEntriesPerSecond = 16;        // in any one-second window, "None" aside
inline constexpr double kMaxEmptySeconds = 4;             // longest stretch without a row
inline constexpr double kMaxTimeMs = 24.0 * 3600 * 1000;  // a day

struct ChartIssue {
    int group = -1;  // index into "infoList"; -1 for the file as a whole
    std::string reason;
};

// Rows of one section: the stretch from one colour gate up to the next.
struct SectionRate {
    double startSeconds = 0;
    int rows = 0;
    double rowsPerSecond = 0;
};

struct ChartSummary {
    int groups = 0;
    std::map<std::string, int> entriesByKind;
    double lengthSeconds = 0;  // time of the last row
    double meanPerSecond = 0;  // entries per second over the chart's length
    double peakPerSecond = 0;  // most entries in a one-second window
    double longestGapSeconds = 0;
    std::vector<SectionRate> sections;
};

struct ChartReport {
    std::vector<ChartIssue> errors;
    ChartSummary summary;
    bool Ok() const { return errors.empty(); }
};

// Parses and checks a chart file's text.
ChartReport CheckChartText(std::string_view text);
// Checks an already-structured chart (keys, times, order, density, playability).
ChartReport CheckChart(const Chart& chart);
// Groups (indices) that no flawless path clears, under any of the level's
// curves; the chart must be sorted by time.
std::vector<ChartIssue> PlayabilityIssues(const Chart& chart);

// "312 groups, 400 entries (Key 300, ...), 1.2/s mean, 5/s peak, 118.3 s, rows/s by section: ..."
std::string FormatSummary(const ChartSummary& summary);
// "file: group 12: reason"
std::string FormatIssue(std::string_view file, const ChartIssue& issue);

}  // namespace tempolane::content
