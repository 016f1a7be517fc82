#pragma once
// The chart as the game reads it: groups of entries (time in milliseconds of
// song time, key text), each group one row on the road, and the lateral
// layout the game gives a row, so tools can reason about where notes land.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tempolane::content {

struct ChartEntry {
    double time = 0;  // milliseconds
    std::string pressKey;
};
using ChartRow = std::vector<ChartEntry>;

struct Chart {
    std::vector<ChartRow> infoList;
};

// Chart file text ({"infoList": [[{"time", "pressKey"}...]...]}), times as whole milliseconds.
std::string ChartJson(const Chart& chart);

// Constants of the level that decide where a row's objects are.
inline constexpr double kRoadSpeed = 70;  // units per second along the road
inline constexpr int kCurveCount = 4;     // the level picks one of these per run

// A moving note: where it is placed and the local x bounds it turns at.
struct MovingNote {
    float offset = 0, min = 0, max = 0;
};

// Lateral positions of one row's objects under one curve.
struct RowLayout {
    std::vector<float> targets;  // normal notes
    std::vector<MovingNote> moves;
    std::vector<float> coins;
    std::vector<float> traps;
    bool gate = false;
};
RowLayout LayOutRow(const ChartRow& row, int functionId);

bool IsGateKey(std::string_view key);

}  // namespace tempolane::content
