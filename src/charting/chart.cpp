/*
 * Writes a chart as JSON text and works out where the objects of a row stand across the road.
 * LayOutRow goes through a row twice: the first pass spreads the entries around the centre,
 * shifted by the curve value, and the second sets the traps, whose place depends on the objects
 * already laid.
 */
#include "charting/chart.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "charting/car_reach.h"
#include "charting/note_curve.h"

namespace tempolane::charting {

std::string ChartJson(const Chart& chart) {
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const ChartRow& row : chart.infoList) {
        nlohmann::ordered_json group = nlohmann::ordered_json::array();
        for (const ChartEntry& e : row)
            group.push_back({{"time", std::llround(e.time)}, {"pressKey", e.pressKey}});
        groups.push_back(std::move(group));
    }
    nlohmann::ordered_json file = {{"infoList", std::move(groups)}};
    return file.dump() + "\n";
}

namespace {
constexpr float kStep = reach::kRowSpacing;
constexpr float kHalfStep = kStep / 2;
constexpr float kMoveTurn = 4.0f;  // a moving note turns this far either side of its place
}  // namespace

RowLayout LayOutRow(const ChartRow& row, int functionId) {
    RowLayout out;
    if (row.empty()) return out;
    const float n = static_cast<float>(row.size());
    const float c = NoteCurve(row.front().time, functionId);
    // Starts one step left of the first slot, as x advances before each placement: for three keys
    // it starts at -3 and they land on -1.5, 0 and 1.5, plus c. Traps and None entries count in n
    // but take no slot, so two keys and a trap put the keys at -1.5 and 0.
    float x = -kHalfStep - kHalfStep * n;
    float width = 0;
    for (const ChartEntry& e : row) width += ChartKeyWidth(ChartKeyOf(e.pressKey), kStep);
    for (size_t i = 0; i < row.size(); ++i) {
        const ChartKey key = ChartKeyOf(row[i].pressKey);
        if (key == ChartKey::None) {
            width += kHalfStep;
            continue;
        }
        if (key == ChartKey::Trap) continue;
        x += kStep;
        switch (key) {
            case ChartKey::Move: {
                const bool alone = row.size() < 2;
                const MovingNote m{c + x, alone ? -kMoveTurn : x - kMoveTurn,
                                   alone ? kMoveTurn : x - width + kMoveTurn};
                out.moves.push_back(m);
                out.objects.push_back({key, m.offset, m.min, m.max, i});
                break;
            }
            case ChartKey::Key:
                out.targets.push_back(c + x);
                out.objects.push_back({key, c + x, 0, 0, i});
                break;
            case ChartKey::Coin:
                out.coins.push_back(c + x);
                out.objects.push_back({key, c + x, 0, 0, i});
                break;
            case ChartKey::Gate:
                out.gate = true;
                out.objects.push_back({key, 0, 0, 0, i});
                break;
            default:
                break;
        }
    }
    // A trap stands beside its row, away from the side the row leans to; a
    // second trap beside the first.
    for (size_t i = 0; i < row.size(); ++i) {
        if (ChartKeyOf(row[i].pressKey) != ChartKey::Trap) continue;
        float xt;
        if (out.objects.empty()) {
            xt = x + kStep * NoteCurve(row[i].time, functionId);
        } else {
            // Keys at -1.5 and 0 have their midpoint at -0.75, so the trap goes to the right, at
            // 3.5. A midpoint of exactly 0 also sends it right. Each further trap steps 1.5
            // outward from the last one.
            const float a = out.objects.front().x, b = out.objects.back().x;
            if (out.objects.back().key == ChartKey::Trap)
                xt = b < a ? b - kStep : b + kStep;
            else
                xt = (a + b) / 2 > 0 ? a - reach::kTrapBeside : b + reach::kTrapBeside;
        }
        out.objects.push_back({ChartKey::Trap, xt, 0, 0, i});
        out.traps.push_back(xt);
    }
    return out;
}

}  // namespace tempolane::charting
