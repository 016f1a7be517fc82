// Headless autoplay on the built catalog: every shipped song is won the same
// way at any frame rate, the result line repeats, reckless and idle driving lose.

#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using tempolane::AutoplayMode;
using tempolane::AutoplayRun;
using tempolane::Options;

// Runs one level headless on the built assets, always with car 1. The seed defaults to 1, so calls
// that differ only in fps can be compared directly.
AutoplayRun Play(int song, int fps, AutoplayMode mode = AutoplayMode::Careful, size_t workers = 0,
                 uint64_t seed = 1) {
    Options options;
    options.headless = true;
    options.autoplay = mode;
    options.song = static_cast<uint64_t>(song);
    options.car = 1;
    options.fps = static_cast<uint64_t>(fps);
    options.seed = seed;
    return tempolane::RunAutoplay(options, TEMPOLANE_BUILT_ASSETS, workers);
}

// A song and the frame rates to hold to its 120 fps result (split so that
// each case stays short: every frame rate costs at least a 120 fps run).
class EverySong : public ::testing::TestWithParam<std::tuple<int, std::vector<int>>> {};

// The result at 120 fps is the reference; every other frame rate, down to the
// 10 fps of a slow machine, must play the level the same: a 100 ms frame runs
// in steps as short as a 120 fps frame, so the car bends its way inside it.
TEST_P(EverySong, IsWonTheSameWayAtEveryFrameRate) {
    const auto& [song, rates] = GetParam();
    AutoplayRun reference = Play(song, 120);
    ASSERT_EQ(reference.error, "");
    EXPECT_TRUE(reference.result.win);
    EXPECT_GE(reference.result.stars, 3);
    EXPECT_EQ(reference.result.misses, 0);
    for (int fps : rates) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        AutoplayRun run = Play(song, fps);
        ASSERT_EQ(run.error, "");
        EXPECT_TRUE(run.result.win);
        EXPECT_EQ(run.result.hits, reference.result.hits);
        EXPECT_EQ(run.result.coins, reference.result.coins);
        EXPECT_EQ(run.result.misses, reference.result.misses);
        EXPECT_EQ(run.result.score, reference.result.score);
        EXPECT_EQ(run.result.hearts, reference.result.hearts);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EverySong,
                         ::testing::Combine(::testing::Range(1, 9),
                                            ::testing::Values(std::vector<int>{10, 20, 30},
                                                              std::vector<int>{60, 240})),
                         [](const auto& info) {
                             return "Song" + std::to_string(std::get<0>(info.param)) + "From" +
                                    std::to_string(std::get<1>(info.param).front()) + "fps";
                         });

// The two runs differ only in worker count, 0 against 2, so a difference in their JSON would come
// from how assets are loaded.
TEST(Autoplay, TheSameArgumentsGiveTheSameLineWhateverTheLoaders) {
    AutoplayRun inline_ = Play(2, 60, AutoplayMode::Careful, 0, 5);
    AutoplayRun workers = Play(2, 60, AutoplayMode::Careful, 2, 5);
    ASSERT_EQ(inline_.error, "");
    EXPECT_EQ(inline_.result.ToJson(), workers.result.ToJson());
    EXPECT_EQ(inline_.result.seed, 5u);
    // Searching for one joined string checks the order of these fields as well as their values.
    EXPECT_NE(
        inline_.result.ToJson().find("\"song\":2,\"car\":1,\"seed\":5,\"fps\":60,\"win\":true"),
        std::string::npos);
}

TEST(Autoplay, RecklessDrivingLosesAfterTheReviveIsDeclined) {
    AutoplayRun run = Play(6, 60, AutoplayMode::Reckless, 2);
    ASSERT_EQ(run.error, "");
    EXPECT_FALSE(run.result.win);
    EXPECT_EQ(run.result.stars, 0);
    // Allows a count below zero, not just exactly zero.
    EXPECT_LE(run.result.hearts, 0);
    EXPECT_LT(run.result.levelTime, 80.0f);
}

// A hard song asks for the whole road: a car that never steers loses every
// heart before half the song, with no star.
TEST(Autoplay, AnIdleCarLosesAHardSongBeforeItsMiddle) {
    AutoplayRun steered = Play(4, 60);
    AutoplayRun idle = Play(4, 60, AutoplayMode::Idle);
    ASSERT_EQ(idle.error, "");
    EXPECT_FALSE(idle.result.win);
    EXPECT_EQ(idle.result.stars, 0);
    EXPECT_LE(idle.result.hearts, 0);
    EXPECT_LT(idle.result.levelTime, steered.result.levelTime / 2);
    EXPECT_LE(idle.result.hits * 100, idle.result.total * 15);
}

TEST(Autoplay, AnUnknownSongIsAnError) {
    // 99 lies outside the songs 1 to 8 used above.
    AutoplayRun run = Play(99, 60);
    EXPECT_NE(run.error.find("unknown song 99"), std::string::npos);
}

}  // namespace
