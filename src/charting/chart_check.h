#pragma once
// Validation of a chart file: its structure, its keys, the order, spacing
// and density of its groups, and whether a flawless player can clear it with
// a full combo under every road curve the level may pick (car_path.h).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charting/chart.h"

namespace tempolane::charting {

inline constexpr double kMaxEntriesPerSecond = 16;        // in any one-second window, "None" aside
inline constexpr double kMaxEmptySeconds = 4;             // longest stretch without a row
inline constexpr double kMaxTimeMs = 24.0 * 3600 * 1000;  // a day

// What a car that never steers may take at most: below every star's share.
inline constexpr double kIdleShareGoal = 0.15;
// Trap rows a never-steering car drives into before half the chart, so that
// it loses every heart there: as many as the sturdiest car has hearts.
inline constexpr int kIdleTrapRowsGoal = 6;

// What a chart must ask of the player beyond being valid and clearable.
struct ChartGoals {
    std::optional<double> maxIdleShare;  // none: no goal
    int minIdleTrapRows = 0;
};
// Every shipped chart keeps an idle car below a star; "hard" and "crazy" ones
// also wreck it before half the song.
ChartGoals GoalsFor(std::string_view difficulty);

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
    // A car that never steers, under the road curve that helps it most: the
    // share of counted entries (notes and gates) it takes, and the fewest
    // trap rows it drives into before half the chart.
    double idleShare = 0;
    int idleTrapRows = 0;
};

struct ChartReport {
    std::vector<ChartIssue> errors;
    ChartSummary summary;
    bool Ok() const { return errors.empty(); }
};

// Parses and checks a chart file's text.
ChartReport CheckChartText(std::string_view text, const ChartGoals& goals = {});
// Checks an already-structured chart (keys, times, order, density,
// playability, and the goals).
ChartReport CheckChart(const Chart& chart, const ChartGoals& goals = {});
// Groups (indices) that no flawless path clears, under any of the level's
// curves; the chart must be sorted by time.
std::vector<ChartIssue> PlayabilityIssues(const Chart& chart);

// "312 groups, 400 entries (Key 300, ...), 1.2/s mean, 5/s peak, 118.3 s, ..., idle 8.1 %
// with 9 trap rows by half, rows/s by section: ..."
std::string FormatSummary(const ChartSummary& summary);
// "file: group 12: reason"
std::string FormatIssue(std::string_view file, const ChartIssue& issue);

}  // namespace tempolane::charting
