// A song the player imported plays like a shipped one: the catalog reads it
// from the data folder, and autoplay wins it with a perfect run.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/autoplay.h"
#include "app/run_settings.h"
#include "importer/song_import.h"
#include "support/synth_audio.h"
#include "support/temp_dir.h"

namespace {

// Both difficulties share one temporary data folder and one source file, so the second pass
// imports over what the first left behind.
TEST(ImportedSong, PlaysHeadlessToAWinAndStaysOutOfTheShippedRound) {
    testsupport::TempDir temp;
    tempolane::Options options;
    options.headless = true;
    options.autoplay = tempolane::AutoplayMode::Careful;
    options.dataDir = temp.path() / "data";
    options.car = 1;
    const auto file = temp.path() / "groove.ogg";
    // The drum loop switches from 124 to 132 at t = 25, so the importer has to follow a tempo
    // change instead of fitting one constant beat.
    ASSERT_TRUE(testsupport::WriteSong(
        file, testsupport::DrumLoop(45, [](double t) { return t < 25 ? 124.0 : 132.0; }).mono));
    for (const char* difficulty : {"easy", "crazy"}) {
        SCOPED_TRACE(difficulty);
        const tempolane::importer::ImportResult imported = tempolane::importer::ImportSong(
            {file, difficulty, "Groove", "", tempolane::ImportedSongsDir(options)});
        ASSERT_TRUE(imported.ok) << imported.line;
        // The id exists only once the import has succeeded, so the song is chosen here, inside the
        // loop.
        options.song = static_cast<uint64_t>(imported.id);

        const tempolane::AutoplayRun run =
            tempolane::RunAutoplay(options, TEMPOLANE_BUILT_ASSETS, 0);
        ASSERT_TRUE(run.error.empty()) << run.error;
        // Expected in both passes: importing the same file again at another difficulty must keep
        // id 1001, not take a new one.
        EXPECT_EQ(run.result.song, 1001);
        EXPECT_TRUE(run.result.win);
        EXPECT_EQ(run.result.stars, 3);
        EXPECT_EQ(run.result.misses, 0);
        EXPECT_GE(run.result.hits, run.result.total);
        // Keeps a nearly empty chart from passing as a perfect run.
        EXPECT_GT(run.result.total, imported.rows / 2);
        EXPECT_EQ(std::count(run.shippedSongs.begin(), run.shippedSongs.end(), 1001), 0);
        EXPECT_EQ(run.shippedSongs.size(), 8u);
    }
}

}  // namespace
