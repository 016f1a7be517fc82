/*
 * Decodes a chart entry's key text into its kind, its share of the row's width and, for a gate,
 * its colour.
 */
#include "core/chart/chart_key.h"

namespace tempolane {
namespace {

constexpr std::string_view kGateWord = "Change";

}  // namespace

ChartKey ChartKeyOf(std::string_view pressKey) {
    if (pressKey == "Key") return ChartKey::Key;
    if (pressKey == "Move") return ChartKey::Move;
    if (pressKey == "Coin") return ChartKey::Coin;
    if (pressKey == "Trap") return ChartKey::Trap;
    if (pressKey == "None") return ChartKey::None;
    // Matches anywhere in the text, so a malformed gate such as "xChange9" is still a gate.
    if (pressKey.find(kGateWord) != std::string_view::npos) return ChartKey::Gate;
    return ChartKey::Other;
}

float ChartKeyWidth(ChartKey key, float step) {
    switch (key) {
        case ChartKey::None:
            return step / 2.0f;
        case ChartKey::Trap:
            return 0.0f;
        default:
            return step;
    }
}

GateColour GateColourOf(std::string_view pressKey) {
    GateColour colour;
    size_t at = pressKey.find(kGateWord);
    if (at == std::string_view::npos) return colour;
    // The level reads the one character after the word; anything else around it is a fault.
    std::string_view rest = pressKey.substr(at + kGateWord.size());
    if (!rest.empty() && rest[0] >= '1' && rest[0] <= '4') colour.index = rest[0] - '1';
    // "Change" alone is a plain gate and "Change3" gives index 2. "Change5" is malformed without
    // an index, while "Change12" is malformed yet keeps index 0.
    colour.malformed = at > 0 || (!rest.empty() && (!colour.index || rest.size() > 1));
    return colour;
}

}  // namespace tempolane
