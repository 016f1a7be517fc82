// The level clock against its song with the null backend, whose song moves
// exactly with frame time: the player's latency setting puts the song that
// far ahead of the clock, and a pause keeps both where they were.

#include <gtest/gtest.h>

#include <cmath>

#include "app/level_session.h"
#include "core/data_manager.h"
#include "core/save_keys.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "meta/music/music_manager.h"

namespace tempolane {
namespace {

constexpr float kStep = 1.0f / 120.0f;

template <typename Done>
void RunUntil(LevelSession& session, Done done) {
    for (int frame = 0; frame < 20000 && !done(); ++frame) session.Step();
}

TEST(LevelClock, TheSongLeadsTheClockByTheLatencySettingAlsoAfterAPause) {
    for (int latencyMs : {0, 120, -30}) {
        SCOPED_TRACE(latencyMs);
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = kStep;
        LevelSession::Opened opened = LevelSession::Open(std::move(config), {1, 1, true});
        ASSERT_TRUE(opened.session) << opened.error;
        LevelSession& session = *opened.session;
        GameManager* level = session.level();
        DataManager::Instance().SetData(keys::kLatencyMs, latencyMs);
        auto songLead = [&] {
            // Where the song is, against where the clock says the song is; read
            // between frames, after the song moved on with the frame's audio.
            std::optional<double> song = MusicManager::Instance().PlayingMusicTime();
            return song ? *song - kStep - (level->startTime - GameManager::kSongDelay) : -1.0;
        };

        for (int frame = 0; frame < 60; ++frame) session.Step();  // the level settles first
        command::Send(tempolane::Command::GameStart);
        RunUntil(session, [&] { return level->startTime > 4.0f; });
        EXPECT_NEAR(songLead(), latencyMs / 1000.0, 0.001);
        // A song that cannot start early is caught up with; the others agree at once.
        if (latencyMs >= 0) {
            EXPECT_EQ(session.engine().time().rateTrim(), 1.0f);
        }

        command::Send(tempolane::Command::Pause);
        for (int frame = 0; frame < 200; ++frame) session.Step();
        EXPECT_FALSE(MusicManager::Instance().PlayingMusicTime())
            << "the song pauses with the level";
        command::Send(tempolane::Command::Continue);
        float resumedAt = level->startTime;
        RunUntil(session, [&] { return level->startTime > resumedAt + 0.5f; });
        EXPECT_NEAR(songLead(), latencyMs / 1000.0, 0.001) << "together again after the pause";
    }
}

}  // namespace
}  // namespace tempolane
