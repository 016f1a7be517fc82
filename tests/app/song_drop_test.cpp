// A music file dropped on the window: imported on a worker while the level's
// frames go on, with a bar that fills and a toast with the result line.

#include "app/song_drop.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/level_session.h"
#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "support/synth_audio.h"
#include "support/temp_dir.h"

namespace {

TEST(SongDrop, ImportsOnAWorkerWhileTheFramesGoOnAndToastsTheResult) {
    testsupport::TempDir temp;
    const auto file = temp.path() / "dropped.wav";
    ASSERT_TRUE(
        testsupport::WriteSong(file, testsupport::DrumLoop(40, [](double) { return 118.0; }).mono));
    temp.Write("notes.txt", "not music");
    engine::EngineConfig config;
    config.assetsDir = TEMPOLANE_BUILT_ASSETS;
    config.fixedStep = 1.0f / 60.0f;
    auto opened = tempolane::LevelSession::Open(std::move(config), {1, 1, false});
    ASSERT_TRUE(opened.session) << opened.error;
    tempolane::LevelSession& session = *opened.session;
    const auto songs = temp.path() / "Songs";

    engine::LogCapture log;
    {
        tempolane::SongDrop drop(session.engine(), songs);
        auto runUntil = [&](const char* text) {
            int frames = 0;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!log.Contains(text) && std::chrono::steady_clock::now() < limit) {
                drop.Update();
                session.Step(1.0f / 60.0f);
                ++frames;
            }
            return frames;
        };
        drop.Start(file.string());
        drop.Start((temp.path() / "notes.txt").string());  // while the first runs
        EXPECT_TRUE(log.Contains("one song at a time: notes.txt waits"));
        const engine::GameObject* bar = session.engine().scene().Find("ImportProgress");
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->activeSelf());
        EXPECT_GT(runUntil("toast: imported \"dropped\""), 1) << "frames go on while it imports";
        drop.Update();
        EXPECT_FALSE(bar->activeSelf()) << "the bar goes once the song is in";

        drop.Start((temp.path() / "notes.txt").string());
        runUntil("toast: cannot import notes.txt");
        EXPECT_TRUE(log.Contains("toast: cannot import notes.txt: it is not a music file"));
    }
    EXPECT_TRUE(std::filesystem::exists(songs / "songs.json"));
    EXPECT_TRUE(std::filesystem::exists(songs / "1001" / "song.mp3"));
}

}  // namespace
