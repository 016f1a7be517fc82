// One decoder for a chart entry's key text: its kind, the width it takes in
// its row, and the colour a gate names.

#include "core/chart/chart_key.h"

#include <gtest/gtest.h>

namespace tempolane {
namespace {

TEST(ChartKeyTest, EveryTextDecodesToItsKindAndWidth) {
    struct Case {
        const char* text;
        ChartKey key;
        float width;  // in row steps
        bool counts;
    };
    const Case cases[] = {
        {"Key", ChartKey::Key, 1.0f, true},      {"Move", ChartKey::Move, 1.0f, false},
        {"Coin", ChartKey::Coin, 1.0f, false},   {"Trap", ChartKey::Trap, 0.0f, false},
        {"None", ChartKey::None, 0.5f, false},   {"Change", ChartKey::Gate, 1.0f, true},
        {"Change3", ChartKey::Gate, 1.0f, true}, {"xChange", ChartKey::Gate, 1.0f, true},
        {"key", ChartKey::Other, 1.0f, false},   {"", ChartKey::Other, 1.0f, false},
        {"Key ", ChartKey::Other, 1.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChartKeyOf(c.text), c.key) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(ChartKeyWidth(ChartKeyOf(c.text), 1.5f), 1.5f * c.width) << c.text;
        EXPECT_EQ(CountsForResult(ChartKeyOf(c.text)), c.counts) << c.text;
    }
}

TEST(ChartKeyTest, AGateNamesColoursOneToFourAndFlagsAnythingElse) {
    struct Case {
        const char* text;
        std::optional<int> index;
        bool malformed;
    };
    const Case cases[] = {
        {"Change", std::nullopt, false}, {"Change1", 0, false},
        {"Change4", 3, false},           {"Change0", std::nullopt, true},
        {"Change5", std::nullopt, true}, {"Change12", 0, true},  // the level reads one digit
        {"xChange2", 1, true},
    };
    for (const Case& c : cases) {
        GateColour colour = GateColourOf(c.text);
        EXPECT_EQ(colour.index, c.index) << c.text;
        EXPECT_EQ(colour.malformed, c.malformed) << c.text;
    }
}

}  // namespace
}  // namespace tempolane
