#include "charting/chart.h"

#include <cmath>
#include <nlohmann/json.hpp>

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

RowLayout LayOutRow(const ChartRow& row, int functionId) {
    RowLayout out;
    if (row.empty()) return out;
    const float n = static_cast<float>(row.size());
    const float c = NoteCurve(row.front().time, functionId);
    float x = -0.75f - 0.75f * n;
    float width = 0;
    for (const ChartEntry& e : row) width += ChartKeyWidth(ChartKeyOf(e.pressKey), 1.5f);
    // Local x of every object placed in the first pass, in order.
    std::vector<float> placed;
    for (const ChartEntry& e : row) {
        const ChartKey key = ChartKeyOf(e.pressKey);
        if (key == ChartKey::None) {
            width += 0.75f;
            continue;
        }
        if (key == ChartKey::Trap) continue;
        x += 1.5f;
        switch (key) {
            case ChartKey::Move: {
                bool alone = row.size() < 2;
                out.moves.push_back({c + x, alone ? -4.0f : x - 4, alone ? 4.0f : x - width + 4});
                placed.push_back(c + x);
                break;
            }
            case ChartKey::Key:
                out.targets.push_back(c + x);
                placed.push_back(c + x);
                break;
            case ChartKey::Coin:
                out.coins.push_back(c + x);
                placed.push_back(c + x);
                break;
            case ChartKey::Gate:
                out.gate = true;
                placed.push_back(0);
                break;
            default:
                break;
        }
    }
    bool lastIsTrap = false;
    for (const ChartEntry& e : row) {
        if (ChartKeyOf(e.pressKey) != ChartKey::Trap) continue;
        float f = NoteCurve(e.time, functionId);
        float xt;
        if (placed.empty()) {
            xt = x + 1.5f * f;
        } else {
            float a = placed.front(), b = placed.back();
            if (lastIsTrap)
                xt = b < a ? b - 1.5f : b + 1.5f;
            else
                xt = (a + b) / 2 > 0 ? a - 3.5f : b + 3.5f;
        }
        placed.push_back(xt);
        lastIsTrap = true;
        out.traps.push_back(xt);
    }
    return out;
}

}  // namespace tempolane::charting
