/*
 * Tracks the car's lateral position as sets of intervals and carries them from row to row to tell
 * whether each row can be cleared. ClearPositions gives the places that clear a row, and StepRow
 * meets them with what Reachable allows from the previous CarState. The state it returns has to go
 * into the step for the following row, so rows must be fed in time order. IdleAtRow stands apart:
 * it measures a car that stays at the centre and needs no state.
 */
#include "charting/car_path.h"

#include <algorithm>
#include <cmath>

namespace tempolane::charting {

namespace {

namespace reach = charting::reach;

// Restores the sorted, disjoint form that Spans promises. Inverted spans are dropped, so callers
// may pass raw results; zero-width ones stay as single points, and touching spans join.
Spans Merge(Spans s) {
    std::sort(s.begin(), s.end());
    Spans out;
    for (const Span& x : s) {
        if (x.first > x.second) continue;
        if (!out.empty() && x.first <= out.back().second)
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    return out;
}

Spans Intersect(const Spans& a, const Spans& b) {
    Spans out;
    for (const Span& x : a)
        for (const Span& y : b)
            out.push_back({std::max(x.first, y.first), std::min(x.second, y.second)});
    return Merge(out);
}

// Cuts the open interval between lo and hi, so a position exactly on either bound stays. Cutting 1
// to 2 out of 0 to 3 leaves 0 to 1 and 2 to 3.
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

const Spans& Road() {
    static const Spans road = {{-reach::kSteerRange, reach::kSteerRange}};
    return road;
}

Spans Widen(const Spans& s, double r) {
    Spans out;
    for (const Span& x : s) out.push_back({x.first - r, x.second + r});
    return Intersect(Merge(out), Road());
}

// Where the car may be when it reaches the row, coming from `state`.
Spans Reachable(const CarState& state, double seconds) {
    double r = kLateralSpeed * std::max(0.0, seconds);
    if (state.fork.empty()) return Widen(state.at, r);
    Spans out = Road();
    // Only positions within reach of every fork set survive: with r at 0.5, the sets 1 to 2 and -1
    // to 0 leave the single point 0.5.
    for (const Spans& s : state.fork) out = Intersect(out, Widen(s, r));
    return out;
}

// Every local x a moving note may have when the car reaches it.
std::vector<float> SlidePositions(const MovingNote& m) {
    double lo = std::min({m.min, m.max, m.offset}) - kMoveOvershoot;
    double hi = std::max({m.min, m.max, m.offset}) + kMoveOvershoot;
    std::vector<float> out;
    const int steps = std::max(1, static_cast<int>(std::ceil((hi - lo) / 0.05)));
    for (int i = 0; i <= steps; ++i) out.push_back(static_cast<float>(lo + (hi - lo) * i / steps));
    return out;
}

// Calls `f` with every combination of slide positions of the row's moving notes.
template <class F>
void ForEachSlide(const RowLayout& row, std::vector<float>& at, size_t i, F&& f) {
    if (i == row.moves.size()) {
        f(at);
        return;
    }
    for (float x : SlidePositions(row.moves[i])) {
        at[i] = x;
        ForEachSlide(row, at, i + 1, f);
    }
}

}  // namespace

CarState StartState() {
    return {{{0, 0}}, {}};
}

Spans ClearPositions(const RowLayout& row, const std::vector<float>& movesAt) {
    // The margin shrinks the reach for notes to 1.65 and grows the one for traps to 1.85. Keys at
    // -1.5, 0 and 1.5 then leave -0.15 to 0.15. Coins and gates set no limit.
    const double take = reach::kNoteReach - kPathMargin;
    const double avoid = reach::kTrapReach + kPathMargin;
    Spans free = Road();
    for (float x : row.targets) free = Intersect(free, {{x - take, x + take}});
    for (float x : movesAt) free = Intersect(free, {{x - take, x + take}});
    for (float x : row.traps) free = Without(free, x - avoid, x + avoid);
    return free;
}

StepResult StepRow(const CarState& state, double seconds, const RowLayout& row) {
    StepResult result;
    const Spans reachable = Reachable(state, seconds);
    if (row.moves.empty()) {
        Spans clear = ClearPositions(row, {});
        result.next.at = Intersect(clear, reachable);
        if (clear.empty()) {
            result.verdict = RowVerdict::NoPosition;
            result.next.at = Road();
        } else if (result.next.at.empty()) {
            result.verdict = RowVerdict::CannotChain;
            result.next.at = clear;
        }
        return result;
    }
    std::vector<float> at(row.moves.size());
    Spans anyClear;
    ForEachSlide(row, at, 0, [&](const std::vector<float>& slide) {
        Spans clear = ClearPositions(row, slide);
        // NoPosition outranks CannotChain: it overwrites it here, while the check below sets
        // CannotChain only if the verdict is still Clear.
        if (clear.empty()) result.verdict = RowVerdict::NoPosition;
        Spans here = Intersect(clear, reachable);
        if (here.empty() && result.verdict == RowVerdict::Clear)
            result.verdict = RowVerdict::CannotChain;
        for (const Span& s : clear) anyClear.push_back(s);
        result.next.fork.push_back(std::move(here));
    });
    if (result.verdict != RowVerdict::Clear) {
        // After a failure the path restarts from the positions that clear the row at some slide,
        // so the failure is not carried into later rows. The fork has to go, as Reachable ignores
        // `at` while it holds sets.
        result.next.fork.clear();
        result.next.at = anyClear.empty() ? Road() : Merge(anyClear);
    }
    return result;
}

IdleContact IdleAtRow(const RowLayout& row) {
    IdleContact idle;
    auto near = [](double x, double reach) { return std::fabs(x) < reach; };
    for (float x : row.targets) idle.hits += near(x, reach::kNoteReach);
    // Wherever a moving note is on its slide, it may pass through the car.
    for (const MovingNote& m : row.moves) {
        double lo = std::min({m.min, m.max, m.offset}) - kMoveOvershoot;
        double hi = std::max({m.min, m.max, m.offset}) + kMoveOvershoot;
        // One hit if the slide's range overlaps the car's reach around the centre, however briefly
        // the note is there.
        idle.hits += lo < reach::kNoteReach && hi > -reach::kNoteReach;
    }
    idle.hits += row.gate;
    for (float x : row.traps) idle.trap = idle.trap || near(x, reach::kTrapReach);
    return idle;
}

std::string VerdictReason(RowVerdict verdict) {
    switch (verdict) {
        case RowVerdict::NoPosition:
            return "no single car position takes every note of the row clear of its traps";
        case RowVerdict::CannotChain:
            return "the car cannot get from the rows before to a position that clears this row "
                   "in time";
        case RowVerdict::Clear:
            break;
    }
    return {};
}

}  // namespace tempolane::charting
