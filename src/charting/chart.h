#pragma once
// The chart as the game reads it: groups of entries (time in milliseconds of
// song time, key text), each group one row on the road, and the lateral
// layout the game gives a row, so tools can reason about where notes land.

#include <string>
#include <vector>

#include "core/chart/chart_key.h"
#include "core/chart/note_config.h"

namespace tempolane::charting {

// The game's own chart model: what the tools write is what the level reads.
using ChartEntry = NoteData;
using ChartRow = std::vector<NoteData>;
using Chart = NoteConfig;

// Chart file text ({"infoList": [[{"time", "pressKey"}...]...]}), times as whole milliseconds.
std::string ChartJson(const Chart& chart);

// Constants of the level that decide where a row's objects are.
inline constexpr double kRoadSpeed = 70;  // units per second along the road
inline constexpr int kCurveCount = 4;     // the level picks one of these per run

// A moving note: where it is placed and the local x bounds it turns at.
struct MovingNote {
    float offset = 0, min = 0, max = 0;
};

// One object of a row as the level places it: its key, its local x (a gate's
// is 0), a moving note's turning bounds relative to where it is placed, and
// the index of its entry in the row.
struct RowObject {
    ChartKey key = ChartKey::Key;
    float x = 0, min = 0, max = 0;
    size_t entry = 0;
};

// Lateral positions of one row's objects under one curve: every object in the
// order the level places them (traps last), and by kind for the car-path model.
struct RowLayout {
    std::vector<RowObject> objects;
    std::vector<float> targets;  // normal notes
    std::vector<MovingNote> moves;
    std::vector<float> coins;
    std::vector<float> traps;
    bool gate = false;
};
RowLayout LayOutRow(const ChartRow& row, int functionId);

}  // namespace tempolane::charting
