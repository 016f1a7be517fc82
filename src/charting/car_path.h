#pragma once
// Where a flawless player's car can be at each row of a chart: the car's and
// the objects' widths come from the level's own header, the player steers at
// a finite lateral speed, and moving notes may be anywhere on their slide
// when the car reaches them. A chart is clearable under a road curve when a
// path exists that takes every note and moving note, passes every gate and
// touches no trap.

#include <string>
#include <utility>
#include <vector>

#include "charting/chart.h"
#include "charting/car_reach.h"

namespace tempolane::charting {

// A generous but finite lateral speed: steering is a drag across the screen.
inline constexpr double kLateralSpeed = 12;  // units per second
// What a perfect path keeps clear of every edge, for the frame step and the touch.
inline constexpr double kPathMargin = 0.1;
// Moving notes slide this fast and may overshoot a bound by a frame's slide.
inline constexpr double kMoveSpeed = 2;
inline constexpr double kMoveOvershoot = 0.1;

using Span = std::pair<double, double>;
using Spans = std::vector<Span>;  // sorted, disjoint closed intervals

// The car's possible positions just after a row. After a row with a moving
// note the player had to follow the note, so the next row must be reachable
// from every one of `fork` (one set per position the note may have been at).
struct CarState {
    Spans at;
    std::vector<Spans> fork;
};

enum class RowVerdict {
    Clear,        // a position clears the row and the car can get there
    NoPosition,   // no single car position clears the row
    CannotChain,  // the row is clearable, but not in time from the row before
};

struct StepResult {
    RowVerdict verdict = RowVerdict::Clear;
    CarState next;  // on a failure: every position that clears the row (or the road)
};

// Centred, one second before song time 0.
CarState StartState();
inline constexpr double kStartTimeMs = -1000;

// Positions that clear a row with its moving notes at the given local x values.
Spans ClearPositions(const RowLayout& row, const std::vector<float>& movesAt);
// One step of the path: the car had `seconds` since the state's row.
StepResult StepRow(const CarState& state, double seconds, const RowLayout& row);

// What a car that never steers (centred all song, as after a first touch and
// nothing more) meets at one row: the objects it takes that send a hit
// (notes, gates, and moving notes whose slide reaches it), and whether it
// drives into a trap.
struct IdleContact {
    int hits = 0;
    bool trap = false;
};
IdleContact IdleAtRow(const RowLayout& row);

// Reason text of a failed verdict.
std::string VerdictReason(RowVerdict verdict);

}  // namespace tempolane::charting
