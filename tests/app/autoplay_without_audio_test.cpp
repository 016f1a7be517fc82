// Autoplay of a level whose song has no audio: the level lasts as long as its
// chart, and autoplay waits for that, not for the missing clip.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/autoplay.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(AutoplayWithoutAudio, TheLevelIsPlayedToTheEndOfItsChart) {
    testsupport::TempDir dir;
    const fs::path assets = dir.path() / "assets";
    fs::copy(TEMPOLANE_BUILT_ASSETS, assets, fs::copy_options::recursive);
    int removed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assets / "Music"))
        if (entry.path().extension() == ".mp3") removed += fs::remove(entry.path()) ? 1 : 0;
    ASSERT_GT(removed, 0);

    tempolane::Options options;
    options.headless = true;
    options.autoplay = tempolane::AutoplayMode::Careful;
    options.song = 1;
    options.car = 1;
    options.fps = 120;
    tempolane::AutoplayRun run = tempolane::RunAutoplay(options, assets, 0);
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(run.result.win);
    EXPECT_GT(run.result.hits, 0);
    // Past what the missing clip's length and the set-up allowance would have allowed.
    EXPECT_GT(run.result.levelTime, 60.0f);
}

}  // namespace
