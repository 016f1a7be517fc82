/*
 * Checks a chart's text for structure, order, crowding and whether the car can actually steer
 * through it. CheckChartText parses the text and hands the chart to CheckChart, which runs the
 * entry and density checks, gathers the summary and, if the groups are in order, follows the car's
 * possible positions row by row. Those positions are sets of lateral spans, handled by a few small
 * helpers that rely on Merge for a sorted, disjoint result. Problems are collected as issues
 * carrying a group index, with -1 for the file as a whole, and come back sorted by group.
 */
#include "chart_check.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tempolane::content {

namespace {

using Span = std::pair<double, double>;
using Spans = std::vector<Span>;

// Sorts the spans, drops inverted ones and joins those that overlap or touch: {2,5}, {-1,3} and
// {4,1} become {-1,5}. The other helpers may therefore produce inverted spans freely.
Spans Merge(Spans s) {
    std::sort(s.begin(), s.end());
    Spans out;
    for (const Span& x : s) {
        // A span of zero length is kept, since a single point is a valid position; the car's start
        // is one.
        if (x.first > x.second) continue;
        if (!out.empty() && x.first <= out.back().second)
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    return out;
}

// A span wholly outside the limits turns inverted and is dropped: {8,9} clipped to -5 and 5
// becomes {8,5}.
Spans Clip(const Spans& s, double lo, double hi) {
    Spans out;
    for (const Span& x : s) out.push_back({std::max(x.first, lo), std::min(x.second, hi)});
    return Merge(out);
}

// Where the car can get to from s when it may move r either way, without leaving its lateral
// range.
Spans Widen(const Spans& s, double r) {
    Spans out;
    for (const Span& x : s) out.push_back({x.first - r, x.second + r});
    return Clip(out, -kLateralRange, kLateralRange);
}

// Tries every pair; two spans that miss each other give an inverted one, which Merge removes.
Spans Intersect(const Spans& a, const Spans& b) {
    Spans out;
    for (const Span& x : a)
        for (const Span& y : b)
            out.push_back({std::max(x.first, y.first), std::min(x.second, y.second)});
    return Merge(out);
}

// Cuts lo to hi out of the spans and keeps the cut's edges: {0,10} without 4 to 6 leaves {0,4} and
// {6,10}.
Spans Without(const Spans& s, double lo, double hi) {
    Spans out;
    for (const Span& x : s) {
        if (hi <= x.first || lo >= x.second) {
            out.push_back(x);
            continue;
        }
        if (x.first < lo) out.push_back({x.first, lo});
        if (hi < x.second) out.push_back({hi, x.second});
    }
    return Merge(out);
}

const Spans kRoad = {{-kLateralRange, kLateralRange}};

// Why a key text is not one the game knows, or empty when it is.
std::string KeyProblem(const std::string& key) {
    static const char* kKnown[] = {"Key", "Move", "Coin", "Trap", "None", "Change"};
    for (const char* k : kKnown)
        if (key == k) return {};
    // A bare "Change" has already passed above. Here "Change3" passes, while "Change5" and
    // "Change12" get the gate message instead of the unknown key one.
    if (key.rfind("Change", 0) == 0) {
        if (key.size() == 7 && key[6] >= '1' && key[6] <= '4') return {};
        return "gate \"" + key + "\": the colour digit must be 1 to 4";
    }
    return "unknown key \"" + key + "\"";
}

// The chart of a file's text, with structure errors; nothing when unusable.
std::optional<Chart> Parse(std::string_view text, std::vector<ChartIssue>& errors) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        errors.push_back({-1, "not valid JSON"});
        return std::nullopt;
    }
    if (!json.is_object() || !json.contains("infoList") || !json["infoList"].is_array()) {
        errors.push_back({-1, "no \"infoList\" list"});
        return std::nullopt;
    }
    Chart chart;
    const auto& groups = json["infoList"];
    for (size_t g = 0; g < groups.size(); ++g) {
        int gi = static_cast<int>(g);
        ChartRow row;
        if (!groups[g].is_array()) {
            errors.push_back({gi, "a group must be a list of entries"});
        } else {
            for (size_t e = 0; e < groups[g].size(); ++e) {
                const auto& entry = groups[g][e];
                std::string where = "entry " + std::to_string(e) + ": ";
                // The order of these tests matters: reading a missing key from a const JSON object
                // is undefined, so each contains must come before its lookup.
                if (!entry.is_object() || !entry.contains("time") || !entry["time"].is_number() ||
                    !entry.contains("pressKey") || !entry["pressKey"].is_string()) {
                    errors.push_back(
                        {gi, where + "needs a numeric \"time\" and a text \"pressKey\""});
                    continue;
                }
                row.push_back({entry["time"].get<double>(), entry["pressKey"].get<std::string>()});
            }
        }
        // A malformed group is added as an empty row, so indices keep matching the file's groups.
        chart.infoList.push_back(std::move(row));
    }
    return chart;
}

void CheckEntries(const Chart& chart, std::vector<ChartIssue>& errors) {
    // Lies below every valid time, so a first group at 0 is not taken for a repeat.
    double previous = -1;
    for (size_t g = 0; g < chart.infoList.size(); ++g) {
        int gi = static_cast<int>(g);
        const ChartRow& row = chart.infoList[g];
        if (row.empty()) {
            errors.push_back({gi, "empty group"});
            continue;
        }
        for (const ChartEntry& e : row) {
            if (!std::isfinite(e.time) || e.time < 0)
                errors.push_back({gi, "time must be a non-negative number of milliseconds"});
            std::string problem = KeyProblem(e.pressKey);
            if (!problem.empty()) errors.push_back({gi, problem});
        }
        // The first entry's time stands for the whole row.
        double t = row.front().time;
        if (t < previous)
            errors.push_back({gi, "unsorted: starts at " + std::to_string(std::llround(t)) +
                                      " ms, before the group before it"});
        else if (t == previous)
            errors.push_back({gi, "starts at the same time as the group before it"});
        // Keeps the latest start so far, so one early group does not lower the bar: with starts
        // 1000, 500 and 800, both 500 and 800 are reported.
        previous = std::max(previous, t);
    }
}

ChartSummary Summarise(const Chart& chart) {
    ChartSummary s;
    s.groups = static_cast<int>(chart.infoList.size());
    std::vector<double> times;  // one per counted entry
    for (const ChartRow& row : chart.infoList) {
        for (const ChartEntry& e : row) {
            ++s.entriesByKind[e.pressKey];
            // "None" entries are counted by kind but left out of the rates.
            if (e.pressKey != "None") times.push_back(row.front().time);
        }
        if (!row.empty()) s.lengthSeconds = std::max(s.lengthSeconds, row.front().time / 1000);
    }
    std::sort(times.begin(), times.end());
    // A sliding window over the sorted times, in which j only moves forward. The window is half
    // open: of 0, 400 and 1000, the one starting at 0 holds two.
    for (size_t i = 0, j = 0; i < times.size(); ++i) {
        while (j < times.size() && times[j] < times[i] + 1000) ++j;
        s.peakPerSecond = std::max(s.peakPerSecond, static_cast<double>(j - i));
    }
    // The length is the start of the latest row, so a chart whose rows all lie at 0 would divide
    // by zero.
    if (s.lengthSeconds > 0) s.meanPerSecond = times.size() / s.lengthSeconds;
    return s;
}

// Uses the same one-second window as Summarise, but keeps the group with each time so that a
// report can name where the crowding starts.
void CheckDensity(const Chart& chart, std::vector<ChartIssue>& errors) {
    std::vector<std::pair<double, int>> times;  // (time, group) per counted entry
    for (size_t g = 0; g < chart.infoList.size(); ++g)
        for (const ChartEntry& e : chart.infoList[g])
            if (e.pressKey != "None")
                times.push_back({chart.infoList[g].front().time, static_cast<int>(g)});
    std::sort(times.begin(), times.end());
    for (size_t i = 0, j = 0; i < times.size(); ++i) {
        while (j < times.size() && times[j].first < times[i].first + 1000) ++j;
        if (j - i > kMaxEntriesPerSecond) {
            // After a report, i skips on while each entry follows the one before by less than a
            // second, so another report needs a gap of at least a second first.
            errors.push_back({times[i].second,
                              std::to_string(j - i) + " entries within one second (at most " +
                                  std::to_string(static_cast<int>(kMaxEntriesPerSecond)) + ")"});
            // One report per crowded stretch.
            while (i + 1 < times.size() && times[i + 1].first < times[i].first + 1000) ++i;
        }
    }
}

}  // namespace

// Tracks every lateral position the car could hold after each row, once per road curve, because
// the curve decides where objects land. Rows are expected in time order. Only normal notes and
// traps restrict the car; moving notes, coins and gates do not.
std::vector<ChartIssue> PlayabilityIssues(const Chart& chart) {
    std::map<int, std::string> found;
    for (int curve = 0; curve < kCurveCount; ++curve) {
        Spans at = {{0, 0}};  // the car starts centred, one second before song time 0
        double previous = -1000;
        for (size_t g = 0; g < chart.infoList.size(); ++g) {
            const ChartRow& row = chart.infoList[g];
            if (row.empty()) continue;
            // A row earlier than the last counts as no time passed, so the widening radius cannot
            // go negative.
            double dt = std::max(0.0, row.front().time - previous) / 1000;
            previous = row.front().time;
            Spans reach = Widen(at, kSteerSpeed * dt);
            RowLayout layout = LayOutRow(row, curve);
            Spans free = kRoad;
            // The edges of each cut stay free, so a car exactly kTrapReach away clears the trap.
            for (float x : layout.traps) free = Without(free, x - kTrapReach, x + kTrapReach);
            std::string problem;
            if (!layout.targets.empty()) {
                Spans notes;
                // The spans of all notes are pooled, so reaching any one note of the row is
                // enough.
                for (float x : layout.targets) notes.push_back({x - kNoteReach, x + kNoteReach});
                notes = Intersect(Clip(notes, -kLateralRange, kLateralRange), free);
                at = Intersect(notes, reach);
                if (notes.empty())
                    problem = "no note lies within the car's range clear of traps";
                else if (at.empty())
                    problem = "no note can be reached in time from the row before";
                // After a failure, carries on as if the car had made the row, or from any free
                // place if the notes are blocked. Otherwise one bad row would make the following
                // rows fail as well.
                if (at.empty()) at = notes.empty() ? (free.empty() ? kRoad : free) : notes;
            } else if (!layout.traps.empty()) {
                at = Intersect(reach, free);
                if (at.empty()) {
                    problem = "a trap cannot be avoided";
                    at = free.empty() ? kRoad : free;
                }
            } else {
                // Nothing to aim for or avoid, so the possible positions simply keep spreading
                // until the next row.
                at = reach;
            }
            int gi = static_cast<int>(g);
            // Only the first curve that fails is kept for a group, so a row yields at most one
            // issue.
            if (!problem.empty() && !found.count(gi))
                found[gi] = problem + " (road curve " + std::to_string(curve) + ")";
        }
    }
    std::vector<ChartIssue> out;
    for (auto& [g, reason] : found) out.push_back({g, reason});
    return out;
}

ChartReport CheckChart(const Chart& chart) {
    ChartReport report;
    CheckEntries(chart, report.errors);
    CheckDensity(chart, report.errors);
    report.summary = Summarise(chart);
    Chart sorted = chart;
    // Empty rows must go before the sort, whose comparison reads each row's first entry.
    std::erase_if(sorted.infoList, [](const ChartRow& r) { return r.empty(); });
    std::stable_sort(
        sorted.infoList.begin(), sorted.infoList.end(),
        [](const ChartRow& a, const ChartRow& b) { return a.front().time < b.front().time; });
    // The size test comes first: equal sizes mean no row was empty, so front() is valid on both
    // sides. Rows that share a time still count as in order.
    bool inOrder = sorted.infoList.size() == chart.infoList.size() &&
                   std::equal(sorted.infoList.begin(), sorted.infoList.end(),
                              chart.infoList.begin(), [](const ChartRow& a, const ChartRow& b) {
                                  return a.front().time == b.front().time;
                              });
    // Indices only mean something when nothing was moved or dropped.
    if (inOrder)
        for (ChartIssue& issue : PlayabilityIssues(chart))
            report.errors.push_back(std::move(issue));
    // A stable sort keeps the checks' order within a group: entries, then density, then
    // playability.
    std::stable_sort(report.errors.begin(), report.errors.end(),
                     [](const ChartIssue& a, const ChartIssue& b) { return a.group < b.group; });
    return report;
}

ChartReport CheckChartText(std::string_view text) {
    std::vector<ChartIssue> errors;
    std::optional<Chart> chart = Parse(text, errors);
    // Unusable text returns the parse errors with a blank summary.
    if (!chart) return {errors, {}};
    ChartReport report = CheckChart(*chart);
    // Parse errors go in first, so the stable sort lists them ahead of the other issues of the
    // same group.
    errors.insert(errors.end(), report.errors.begin(), report.errors.end());
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ChartIssue& a, const ChartIssue& b) { return a.group < b.group; });
    report.errors = std::move(errors);
    return report;
}

// Two Key entries at 1000 ms and one at 4000 ms read "2 groups, 3 entries (Key 3), 0.75/s mean,
// 2.00/s peak, 4.0 s".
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
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "), " << s.meanPerSecond << "/s mean, " << s.peakPerSecond << "/s peak, ";
    out.precision(1);
    out << s.lengthSeconds << " s";
    return out.str();
}

std::string FormatIssue(std::string_view file, const ChartIssue& issue) {
    std::string out(file);
    out += ": ";
    // Group numbers count from 0, as in the file's list; a negative one means the whole file and
    // is left out.
    if (issue.group >= 0) out += "group " + std::to_string(issue.group) + ": ";
    return out + issue.reason;
}

}  // namespace tempolane::content
