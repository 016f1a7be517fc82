/*
 * Runs two rounds, each with a new scene and context, and changes values at the end of a round so
 * that the next one fails if the globals outlive their context.
 */
#include "core/global.h"

#include <gtest/gtest.h>

#include "core/game_context.h"
#include "engine/scene/scene.h"

using tempolane::GameContext;
using tempolane::Global;

TEST(GlobalTest, FirstAccessGivesTheInitialValuesAndEachContextStartsAfresh) {
    for (int run = 0; run < 2; ++run) {
        engine::Scene scene;
        GameContext context(scene);
        Global& g = Global::Instance();
        EXPECT_EQ(&g, &Global::Instance());
        EXPECT_EQ(g.songSort, (std::vector<int>{1, 2, 3, 4, 5})) << run;
        EXPECT_EQ(g.guideId, -1);
        EXPECT_EQ(g.musicId, -1);
        EXPECT_EQ(g.speed, 70);
        EXPECT_EQ(g.selectCarId, 1);
        EXPECT_EQ(g.fogColors[0], "#4A8AD6");
        EXPECT_EQ(g.scoreColors[3], "#DCBDFF");
        EXPECT_TRUE(g.isNewGame);
        EXPECT_FALSE(g.isGaming || g.isPause || g.isGameOver || g.isAnimation);
        // Only the sum of these three is checked, not how it is shared among them.
        EXPECT_EQ(g.interType + g.nextPosition + g.isGuide, 2);
        g.songSort = {3, 1, 2};  // must not leak into the next context
        g.guideId = 6;
    }
}
