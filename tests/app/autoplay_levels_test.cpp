// Autoplay through the result screens on a fresh save: the first win runs the
// gift, each line carries balances that follow from the levels before it.

#include <gtest/gtest.h>

#include <vector>

#include "app/autoplay.h"

namespace {

using tempolane::AutoplayResult;

std::vector<AutoplayResult> PlayLevels(uint64_t levels, bool revive) {
    tempolane::Options options;
    options.headless = true;
    options.autoplay = tempolane::AutoplayMode::Careful;
    options.levels = levels;
    options.revive = revive;
    options.fps = 30;
    std::vector<AutoplayResult> lines;
    std::string error = tempolane::RunAutoplayLevels(
        options, TEMPOLANE_BUILT_ASSETS, [&lines](const AutoplayResult& line) { lines.push_back(line); }, 0);
    EXPECT_EQ(error, "");
    return lines;
}

TEST(AutoplayLevels, AFreshSaveGetsTheGiftOnceAndNotesAddUpLineByLine) {
    const std::vector<AutoplayResult> lines = PlayLevels(3, false);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_TRUE(lines[0].balances);
    EXPECT_TRUE(lines[0].win);
    EXPECT_TRUE(lines[0].balances->gift);
    EXPECT_EQ(lines[0].balances->cards.at(7), 25);
    // The gift selects car 7, which drives the next song.
    EXPECT_EQ(lines[1].car, 7);
    EXPECT_EQ(lines[1].song, lines[0].song + 1);
    int notes = 0;
    for (const AutoplayResult& line : lines) {
        ASSERT_TRUE(line.balances);
        notes += line.hits;
        // Nothing here spends notes, and no box of these levels holds any.
        EXPECT_EQ(line.balances->note, notes);
        EXPECT_EQ(line.balances->cards.at(7), 25);
    }
    EXPECT_FALSE(lines[1].balances->gift);
    // A line with balances says so; the plain line of a single level has none.
    EXPECT_NE(lines[0].ToJson().find("\"cards\":{\"1\":0,"), std::string::npos);
}

}  // namespace
