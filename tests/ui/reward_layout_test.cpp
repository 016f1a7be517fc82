// Reward cards lie in rows of three, the last row centred.

#include <gtest/gtest.h>

#include "ui/views/reward_view.h"

namespace {

using tempolane::RewardView;

// Checks RewardView::CardPosition, index by index, against a table of places for 3, 4, 5 and 1
// cards.
TEST(RewardLayout, CardsFillRowsOfThreeAndTheLastRowIsCentred) {
    struct Case {
        int count;
        std::vector<engine::Vec2> places;
    };
    // Columns stand 210 apart and the second row 240 lower; of five cards, two are left over, so
    // they sit half a column off centre, at -105 and 105.
    const Case cases[] = {
        {3, {{-210, 0}, {0, 0}, {210, 0}}},
        {4, {{-210, 0}, {0, 0}, {210, 0}, {0, -240}}},
        {5, {{-210, 0}, {0, 0}, {210, 0}, {-105, -240}, {105, -240}}},
        {1, {{0, 0}}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < c.count; ++i) {
            const engine::Vec2 place = RewardView::CardPosition(i, c.count);
            EXPECT_FLOAT_EQ(place.x, c.places[i].x) << c.count << " cards, card " << i;
            EXPECT_FLOAT_EQ(place.y, c.places[i].y) << c.count << " cards, card " << i;
        }
}

}  // namespace
