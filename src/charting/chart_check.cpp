/*
 * Checks a chart for faults and sums up its figures, as issues tied to a group index, or to -1 for
 * the whole chart. CheckChartText parses the text, has CheckChart judge the groups that were kept,
 * then translates their indices back to the file's numbering and adds the reader's own defects.
 * CheckChart runs the entry, density and gap checks on whatever it gets, but the car-path and
 * idle-car checks only on a chart in time order with usable times and no empty groups. The goals
 * come last, since they read the summary that MeasureIdle completes.
 */
#include "charting/chart_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "charting/car_path.h"

namespace tempolane::charting {

namespace {

// Damage counts again after a short cool-down; trap rows closer than this may count once.
constexpr double kTrapRowsApartMs = 200;

// Why a key text is not one the game knows, or empty when it is.
std::string KeyProblem(const std::string& key) {
    switch (ChartKeyOf(key)) {
        case ChartKey::Other:
            return "unknown key \"" + key + "\"";
        case ChartKey::Gate:
            if (GateColourOf(key).malformed)
                return "gate \"" + key + "\": the colour digit must be 1 to 4";
            return {};
        default:
            return {};
    }
}

// Traps, coins and even unknown keys count towards the density; only None entries are left out.
bool Counted(const ChartEntry& e) {
    return ChartKeyOf(e.pressKey) != ChartKey::None;
}

// Why a time cannot be a row's time, or empty when it can.
std::string TimeProblem(double ms) {
    if (!std::isfinite(ms) || ms < 0) return "time must be a non-negative number of milliseconds";
    if (ms > kMaxTimeMs) return "time " + std::to_string(std::llround(ms)) + " ms is beyond a day";
    return {};
}

// The reasons for what the game's reader left out of the file.
std::vector<ChartIssue> DefectIssues(const std::vector<ChartDefect>& defects) {
    using Kind = ChartDefect::Kind;
    std::vector<ChartIssue> out;
    for (const ChartDefect& d : defects) {
        int group = static_cast<int>(d.group);
        std::string entry = "entry " + std::to_string(d.entry) + ": ";
        switch (d.kind) {
            case Kind::NotAGroup:
                out.push_back({group, "a group must be a list of entries"});
                break;
            case Kind::BadEntry:
                out.push_back({group, entry + "needs a numeric \"time\" and a text \"pressKey\""});
                break;
            case Kind::UnusableTime:
                out.push_back({group, entry + TimeProblem(d.time)});
                break;
            case Kind::EmptyGroup:
                out.push_back({group, "empty group"});
                break;
            case Kind::TooManyGroups:
                // The surplus belongs to no single group, so it is reported for the whole chart.
                out.push_back({-1, "more than " + std::to_string(kMaxChartGroups) +
                                       " groups; the game reads only the first ones"});
                break;
        }
    }
    return out;
}

// For each group the reader kept, its index in the file.
std::vector<int> FileIndices(const std::vector<ChartDefect>& defects, size_t kept) {
    std::vector<size_t> dropped;
    for (const ChartDefect& d : defects)
        if (d.kind == ChartDefect::Kind::NotAGroup || d.kind == ChartDefect::Kind::EmptyGroup)
            dropped.push_back(d.group);
    std::vector<int> out;
    // Walks the file's indices and skips the dropped ones, which relies on the defects being in
    // ascending group order. With 3 groups kept and group 1 dropped, the result is 0, 2, 3.
    // Repeated indices in `dropped` do no harm, as the inner loop steps past them.
    for (size_t file = 0, next = 0; out.size() < kept; ++file) {
        while (next < dropped.size() && dropped[next] < file) ++next;
        if (next < dropped.size() && dropped[next] == file) continue;
        out.push_back(static_cast<int>(file));
    }
    return out;
}

void CheckEntries(const Chart& chart, std::vector<ChartIssue>& errors) {
    if (chart.infoList.empty()) errors.push_back({-1, "the chart has no groups"});
    // Below every valid time, so that a first row at 0 is not taken for a duplicate.
    float previous = -1;  // the game keeps times as 32-bit floats
    for (size_t g = 0; g < chart.infoList.size(); ++g) {
        int gi = static_cast<int>(g);
        const ChartRow& row = chart.infoList[g];
        if (row.empty()) {
            errors.push_back({gi, "empty group"});
            continue;
        }
        bool timesOk = true;
        for (const ChartEntry& e : row) {
            std::string time = TimeProblem(e.time);
            if (!time.empty()) errors.push_back({gi, time});
            timesOk = timesOk && time.empty();
            std::string problem = KeyProblem(e.pressKey);
            if (!problem.empty()) errors.push_back({gi, problem});
        }
        // A row with a bad time is left out of the order check and does not move `previous`, so it
        // cannot make its neighbours look unsorted.
        if (!timesOk) continue;
        // Compared at the game's precision: above 16777216 a 32-bit float no longer holds every
        // whole number, so 16777216 and 16777217 ms come out equal.
        float t = static_cast<float>(row.front().time);
        if (t < previous)
            errors.push_back({gi, "unsorted: starts at " + std::to_string(std::llround(t)) +
                                      " ms, before the group before it"});
        else if (t == previous)
            errors.push_back({gi,
                              "starts at the same time as the group before it (as the "
                              "game's 32-bit times see it)"});
        // Keeps the latest time seen, not the last one. With starts at 0, 5000, 1000 and 2000,
        // both 1000 and 2000 are reported.
        previous = std::max(previous, t);
    }
}

ChartSummary Summarise(const Chart& chart) {
    ChartSummary s;
    s.groups = static_cast<int>(chart.infoList.size());
    std::vector<double> times;  // one per counted entry
    std::vector<double> rows;   // one per group
    std::vector<double> gates;  // rows with a colour gate
    for (const ChartRow& row : chart.infoList) {
        for (const ChartEntry& e : row) {
            ++s.entriesByKind[e.pressKey];
            // Entries go by the time of their row's first entry, not their own, as the whole group
            // is one row on the road.
            if (Counted(e)) times.push_back(row.front().time);
        }
        if (row.empty() || !TimeProblem(row.front().time).empty()) continue;
        rows.push_back(row.front().time);
        if (std::any_of(row.begin(), row.end(), [](const ChartEntry& e) {
                return ChartKeyOf(e.pressKey) == ChartKey::Gate;
            }))
            gates.push_back(row.front().time);
    }
    std::sort(times.begin(), times.end());
    std::sort(rows.begin(), rows.end());
    // Sliding window from each entry's time up to, but not including, one second later. The times
    // are sorted, so j never has to go back, and j - i is the number of entries inside.
    for (size_t i = 0, j = 0; i < times.size(); ++i) {
        while (j < times.size() && times[j] < times[i] + 1000) ++j;
        s.peakPerSecond = std::max(s.peakPerSecond, static_cast<double>(j - i));
    }
    if (rows.empty()) return s;
    // Length runs from song time 0 to the last row, not from the first row, and the mean below
    // uses the same span. It stays at its default when that length is 0, which avoids a division
    // by zero.
    s.lengthSeconds = rows.back() / 1000;
    if (s.lengthSeconds > 0) s.meanPerSecond = times.size() / s.lengthSeconds;
    for (size_t i = 1; i < rows.size(); ++i)
        s.longestGapSeconds = std::max(s.longestGapSeconds, (rows[i] - rows[i - 1]) / 1000);
    // Sections run from one gate to the next; the last one to the last row.
    std::sort(gates.begin(), gates.end());
    // Rows ahead of the first gate get a section of their own, starting at the first row; a chart
    // without gates becomes one section.
    if (gates.empty() || gates.front() > rows.front()) gates.insert(gates.begin(), rows.front());
    for (size_t i = 0; i < gates.size(); ++i) {
        bool last = i + 1 == gates.size();
        double from = gates[i], to = last ? rows.back() : gates[i + 1];
        auto begin = std::lower_bound(rows.begin(), rows.end(), from);
        // Sections are half-open except the last, which takes in the final row. Rows at 0, 1000,
        // 2000 and 3000 with a gate at 2000 give 2 rows over 2 s, then 2 rows over 1 s: rates of 1
        // and 2.
        auto end = last ? rows.end() : std::lower_bound(rows.begin(), rows.end(), to);
        SectionRate rate{from / 1000, static_cast<int>(end - begin), 0};
        // Two gates at the same time, or a last section of a single row, span no time and keep a
        // rate of 0.
        if (to > from) rate.rowsPerSecond = rate.rows / ((to - from) / 1000);
        s.sections.push_back(rate);
    }
    return s;
}

// One error per crowded stretch: a run of one-second windows over the limit.
void CheckDensity(const Chart& chart, std::vector<ChartIssue>& errors) {
    std::vector<std::pair<double, int>> times;  // (time, group) per counted entry
    for (size_t g = 0; g < chart.infoList.size(); ++g)
        for (const ChartEntry& e : chart.infoList[g])
            if (Counted(e)) times.push_back({chart.infoList[g].front().time, static_cast<int>(g)});
    // Groups may arrive unsorted, and the window below needs ascending times. The group index
    // travels along so that the error can name the group where the stretch begins.
    std::sort(times.begin(), times.end());
    bool crowded = false;
    for (size_t i = 0, j = 0; i < times.size(); ++i) {
        while (j < times.size() && times[j].first < times[i].first + 1000) ++j;
        bool over = j - i > kMaxEntriesPerSecond;
        if (over && !crowded)
            errors.push_back({times[i].second,
                              std::to_string(j - i) + " entries within one second (at most " +
                                  std::to_string(static_cast<int>(kMaxEntriesPerSecond)) + ")"});
        // Remembering the last window's state is what limits a stretch to one error; the next is
        // reported only after a window back within the limit.
        crowded = over;
    }
}

void CheckGaps(const Chart& chart, std::vector<ChartIssue>& errors) {
    for (size_t g = 1; g < chart.infoList.size(); ++g) {
        const ChartRow &a = chart.infoList[g - 1], &b = chart.infoList[g];
        // An empty group has no time, so the pairs on both sides of it are passed over. The wait
        // before the first row is not measured here either, as the loop starts at the second
        // group.
        if (a.empty() || b.empty()) continue;
        double gap = (b.front().time - a.front().time) / 1000;
        if (gap > kMaxEmptySeconds) {
            char text[96];
            std::snprintf(text, sizeof text, "%.1f s without a row before it (at most %.0f s)", gap,
                          kMaxEmptySeconds);
            errors.push_back({static_cast<int>(g), text});
        }
    }
}

// The idle car's figures under the curve that helps it most (chart sorted by time).
void MeasureIdle(const Chart& chart, ChartSummary& s) {
    // Every row must have an entry, because front() is read without a check; CheckChart calls this
    // only once it has ruled out empty groups.
    int counted = 0;
    for (const ChartRow& row : chart.infoList)
        for (const ChartEntry& e : row) counted += CountsForResult(ChartKeyOf(e.pressKey));
    if (chart.infoList.empty()) return;
    const double half = chart.infoList.back().front().time / 2;
    // Starts at the maximum so that the first curve's count replaces it. An empty chart has
    // returned before this and keeps the default.
    s.idleTrapRows = std::numeric_limits<int>::max();
    for (int curve = 0; curve < kCurveCount; ++curve) {
        int hits = 0, trapRows = 0;
        double lastTrap = -1e9;
        for (const ChartRow& row : chart.infoList) {
            IdleContact idle = IdleAtRow(LayOutRow(row, curve));
            hits += idle.hits;
            const double t = row.front().time;
            // Damage a moment after the last one counts again; closer rows may not.
            if (idle.trap && t < half && t - lastTrap >= kTrapRowsApartMs) {
                ++trapRows;
                lastTrap = t;
            }
        }
        // The two figures are picked separately, the highest share and the fewest trap rows, so
        // they may come from different curves.
        if (counted > 0) s.idleShare = std::max(s.idleShare, static_cast<double>(hits) / counted);
        s.idleTrapRows = std::min(s.idleTrapRows, trapRows);
    }
}

// Both limits are inclusive: a share equal to the maximum or a count equal to the minimum passes.
// Without a maxIdleShare the share is not judged.
void CheckGoals(const ChartSummary& s, const ChartGoals& goals, std::vector<ChartIssue>& errors) {
    char text[160];
    if (goals.maxIdleShare && s.idleShare > *goals.maxIdleShare) {
        std::snprintf(text, sizeof text,
                      "a car that never steers takes %.1f %% of the notes and gates (at most "
                      "%.0f %%)",
                      100 * s.idleShare, 100 * *goals.maxIdleShare);
        errors.push_back({-1, text});
    }
    if (s.idleTrapRows < goals.minIdleTrapRows) {
        std::snprintf(text, sizeof text,
                      "a car that never steers meets %d trap rows before half the chart (at "
                      "least %d)",
                      s.idleTrapRows, goals.minIdleTrapRows);
        errors.push_back({-1, text});
    }
}

}  // namespace

// The match is exact and case-sensitive. Any other name gets a minimum of 0 trap rows, which any
// count made by MeasureIdle meets.
ChartGoals GoalsFor(std::string_view difficulty) {
    bool wrecks = difficulty == "hard" || difficulty == "crazy";
    return {kIdleShareGoal, wrecks ? kIdleTrapRowsGoal : 0};
}

// Plays the whole chart once per road curve, since the level may pick any of them, and a row has
// to be clearable under each. Rows must be in time order: StepRow treats a negative interval as no
// time to steer.
std::vector<ChartIssue> PlayabilityIssues(const Chart& chart) {
    std::map<int, std::string> found;
    for (int curve = 0; curve < kCurveCount; ++curve) {
        CarState state = StartState();
        double previous = kStartTimeMs;
        for (size_t g = 0; g < chart.infoList.size(); ++g) {
            const ChartRow& row = chart.infoList[g];
            // The state and `previous` stay as they are, so the time across an empty group still
            // counts as steering time for the next row.
            if (row.empty()) continue;
            double seconds = (row.front().time - previous) / 1000;
            previous = row.front().time;
            StepResult step = StepRow(state, seconds, LayOutRow(row, curve));
            // Carried on even after a failure, where StepRow supplies a fresh starting set, so
            // later rows are still judged.
            state = std::move(step.next);
            int gi = static_cast<int>(g);
            // A group is reported once, with the first curve that fails it. The map also leaves
            // the issues in group order.
            if (step.verdict != RowVerdict::Clear && !found.count(gi))
                found[gi] =
                    VerdictReason(step.verdict) + " (road curve " + std::to_string(curve) + ")";
        }
    }
    std::vector<ChartIssue> out;
    for (auto& [g, reason] : found) out.push_back({g, reason});
    return out;
}

ChartReport CheckChart(const Chart& chart, const ChartGoals& goals) {
    ChartReport report;
    CheckEntries(chart, report.errors);
    CheckDensity(chart, report.errors);
    CheckGaps(chart, report.errors);
    report.summary = Summarise(chart);
    // Sorted on a copy, used only to test the order, so the indices in the errors keep referring
    // to the caller's chart.
    Chart sorted = chart;
    std::erase_if(sorted.infoList, [](const ChartRow& r) { return r.empty(); });
    std::stable_sort(
        sorted.infoList.begin(), sorted.infoList.end(),
        [](const ChartRow& a, const ChartRow& b) { return a.front().time < b.front().time; });
    // Erasing the empty groups changes the size, so equal sizes mean there were none; equal times
    // at every place then mean that sorting moved nothing to a different time.
    bool inOrder = sorted.infoList.size() == chart.infoList.size() &&
                   std::equal(sorted.infoList.begin(), sorted.infoList.end(),
                              chart.infoList.begin(), [](const ChartRow& a, const ChartRow& b) {
                                  return a.front().time == b.front().time;
                              });
    // Indices only mean something when nothing was moved or dropped.
    bool timesOk = std::all_of(chart.infoList.begin(), chart.infoList.end(), [](const ChartRow& r) {
        return std::all_of(r.begin(), r.end(),
                           [](const ChartEntry& e) { return TimeProblem(e.time).empty(); });
    });
    if (inOrder && timesOk) {
        for (ChartIssue& issue : PlayabilityIssues(chart))
            report.errors.push_back(std::move(issue));
        MeasureIdle(chart, report.summary);
        CheckGoals(report.summary, goals, report.errors);
    }
    // Whole-chart issues, at -1, come first. The sort is stable, so within a group the issues stay
    // in the order the checks ran.
    std::stable_sort(report.errors.begin(), report.errors.end(),
                     [](const ChartIssue& a, const ChartIssue& b) { return a.group < b.group; });
    return report;
}

ChartReport CheckChartText(std::string_view text, const ChartGoals& goals) {
    std::string reason;
    std::vector<ChartDefect> defects;
    // Read as the game reads it, so that the checker passes what the level will place.
    std::optional<Chart> chart = ParseNoteConfig(text, "chart", &reason, kMaxChartGroups, &defects);
    if (!chart) return {{{-1, reason}}, {}};
    std::vector<ChartIssue> errors = DefectIssues(defects);
    ChartReport report;
    // A file whose every group was left out is explained by its defects alone.
    if (!chart->infoList.empty() || errors.empty()) report = CheckChart(*chart, goals);
    // Issues from CheckChart count only the kept groups, while the defects already use file
    // indices. If the file's group 1 was dropped, kept group 1 is group 2 in the file.
    const std::vector<int> file = FileIndices(defects, chart->infoList.size());
    for (ChartIssue& issue : report.errors) {
        if (issue.group >= 0) issue.group = file[static_cast<size_t>(issue.group)];
        errors.push_back(std::move(issue));
    }
    // The defects were put in first, so a stable sort lists them ahead of the checker's issues for
    // the same group.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ChartIssue& a, const ChartIssue& b) { return a.group < b.group; });
    report.errors = std::move(errors);
    return report;
}

std::string FormatSummary(const ChartSummary& s) {
    std::ostringstream out;
    int total = 0;
    for (auto& [k, n] : s.entriesByKind) total += n;
    out << s.groups << " groups, " << total << " entries (";
    bool first = true;
    for (auto& [k, n] : s.entriesByKind) {
        out << (first ? "" : ", ") << k << " " << n;
        first = false;
    }
    // Set only after the whole-number counts; from here rates get two decimals, while seconds, the
    // idle share and section rates get one.
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "), " << s.meanPerSecond << "/s mean, " << s.peakPerSecond << "/s peak, ";
    out.precision(1);
    out << s.lengthSeconds << " s, longest gap " << s.longestGapSeconds << " s, idle "
        << 100 * s.idleShare << " % with " << s.idleTrapRows << " trap rows by half";
    if (!s.sections.empty()) {
        out << ", rows/s by section:";
        for (const SectionRate& r : s.sections) out << " " << r.rowsPerSecond;
    }
    return out.str();
}

// Gives "file: group 3: reason", or "file: reason" for an issue of the whole chart. Group numbers
// are printed as stored, counted from 0.
std::string FormatIssue(std::string_view file, const ChartIssue& issue) {
    std::string out(file);
    out += ": ";
    if (issue.group >= 0) out += "group " + std::to_string(issue.group) + ": ";
    return out + issue.reason;
}

}  // namespace tempolane::charting
