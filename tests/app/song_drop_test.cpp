// A music file dropped on the window: imported on a worker while the level's
// frames go on, with a bar that fills and a toast with the result line.

#include "app/song_drop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "app/level_session.h"
#include "core/asset_manager.h"
#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "importer/song_import.h"
#include "meta/music/music_manager.h"
#include "support/synth_audio.h"
#include "support/temp_dir.h"
#include "ui/screens_fixture.h"
#include "ui/views/home_view.h"

namespace {

TEST(SongDrop, ImportsOnAWorkerWhileTheFramesGoOnAndToastsTheResult) {
    testsupport::TempDir temp;
    const auto file = temp.path() / "dropped.wav";
    ASSERT_TRUE(
        testsupport::WriteSong(file, testsupport::DrumLoop(40, [](double) { return 118.0; }).mono));
    // Plain text, so the import can be refused for what the file holds.
    temp.Write("notes.txt", "not music");
    engine::EngineConfig config;
    config.assetsDir = TEMPOLANE_BUILT_ASSETS;
    config.fixedStep = 1.0f / 60.0f;
    auto opened = tempolane::LevelSession::Open(std::move(config), {1, 1, false});
    ASSERT_TRUE(opened.session) << opened.error;
    tempolane::LevelSession& session = *opened.session;
    const auto songs = temp.path() / "Songs";

    // Toasts are checked through the log, so the capture has to be open before the first drop.
    engine::LogCapture log;
    {
        // The drop works on the session's engine, so it lives in this inner block and is gone
        // before the session is. The files on disk are checked after it has ended.
        tempolane::SongDrop drop(session.engine(), songs);
        // Runs frames as the game would, the drop's Update and then a step, until the text is
        // logged. The limit is in real time because the worker does not follow the game's clock.
        // The frame count is returned in either case, so a caller that needs the text looks for it
        // in the log.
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
        // The pointer is kept across the frames below: the bar is switched on and off, and the
        // test reads its active flag again after the import.
        const engine::GameObject* bar = session.engine().scene().Find("ImportProgress");
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->activeSelf());
        EXPECT_GT(runUntil("toast: imported \"dropped\""), 1) << "frames go on while it imports";
        // The loop ends as soon as the toast is logged; this gives the drop one more turn before
        // the bar is checked.
        drop.Update();
        EXPECT_FALSE(bar->activeSelf()) << "the bar goes once the song is in";

        drop.Start((temp.path() / "notes.txt").string());
        // Waits for the short form of the message only, so a refusal with another reason ends the
        // loop at once and fails the next check, without waiting out the limit.
        runUntil("toast: cannot import notes.txt");
        EXPECT_TRUE(log.Contains("toast: cannot import notes.txt: it is not a music file"));
    }
    EXPECT_TRUE(std::filesystem::exists(songs / "songs.json"));
    EXPECT_TRUE(std::filesystem::exists(songs / "1001" / "song.mp3"));
}

}  // namespace

namespace {

// The home screen over the shipped templates, with the player's own songs
// mounted from a data folder of the test's.
class SongDropHomeTest : public screentest::ScreensTest {
  protected:
    // A virtual call from the base's constructor would not reach this class's Configure, and temp_
    // does not exist by then. In this body both are ready, so the restart belongs here.
    SongDropHomeTest() { Restart(); }

    void Configure(engine::EngineConfig& config) override {
        ScreensTest::Configure(config);
        config.assetMounts = {{tempolane::address::kImportedPrefix, songs()}};
    }

    // The mount, the drop and the direct import below all use this one path; the catalog finds an
    // imported song only if it was written to the folder that is mounted.
    std::filesystem::path songs() const { return temp_.path() / "Songs"; }

    // Runs `begin`, then frames until the catalog has taken the imported song in.
    void UntilTaken(const std::function<void()>& begin, tempolane::SongDrop* drop = nullptr) {
        engine::LogCapture log;
        tempolane::MusicManager& music = tempolane::MusicManager::Instance();
        int taken = 0;
        // Connected before begin runs, since begin may itself hand the song to the catalog and the
        // signal would be missed.
        const engine::ConnectionId listening =
            music.onSongImported.Connect([&taken](int) { ++taken; });
        begin();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (taken == 0 && std::chrono::steady_clock::now() < limit) {
            // Only an import that goes through a SongDrop needs its Update; one made directly
            // passes no drop and just gets frames.
            if (drop) drop->Update();
            Settle(1);
        }
        // The listener writes to a local variable, so it must be gone before the assertion below,
        // which returns from the function when it fails.
        music.onSongImported.Disconnect(listening);
        // Zero means the time ran out; more than one means the song was announced twice.
        ASSERT_EQ(taken, 1) << Complaints(log);
        Run(0.2f);
    }

    // Drops the file and runs frames until the import's toast is out and the catalog took the song.
    void DropAndWait(tempolane::SongDrop& drop, const std::filesystem::path& file) {
        engine::LogCapture log;
        // The wait is for the catalog, not for the toast, which is looked up in the log
        // afterwards.
        UntilTaken([&] { drop.Start(file.string()); }, &drop);
        EXPECT_TRUE(log.Contains("toast: imported \"dropped\"")) << Complaints(log);
    }

    // The shown rows of `songId`.
    static int Rows(tempolane::HomeView& home, int songId) {
        // Nodes that are not active are passed over even if their item still carries the id, so
        // only rows on show are counted.
        int rows = 0;
        for (engine::GameObject* node : home.scroll->GetItemList())
            if (auto* item = node->GetComponent<tempolane::MusicItem>();
                item && node->activeSelf() && item->data.id == songId)
                ++rows;
        return rows;
    }

    testsupport::TempDir temp_;
};

TEST_F(SongDropHomeTest, ADroppedSongIsListedAndShownAtOnceAndADropAgainKeepsOneRow) {
    const auto file = temp_.path() / "dropped.wav";
    ASSERT_TRUE(
        testsupport::WriteSong(file, testsupport::DrumLoop(40, [](double) { return 118.0; }).mono));
    tempolane::HomeView& home = Open<tempolane::HomeView>();
    Run(1.0f);
    // Counted before the drop, so the test holds however many songs the game ships with.
    const size_t shipped = home.nowList.size();
    tempolane::MusicManager& music = tempolane::MusicManager::Instance();
    tempolane::SongDrop drop(engine(), songs());

    DropAndWait(drop, file);
    const tempolane::MusicData* song = music.GetMusicData(tempolane::kFirstImportedId);
    ASSERT_NE(song, nullptr) << "the catalog has the song with its chart";
    EXPECT_EQ(song->name, "dropped");
    EXPECT_TRUE(song->isUnlock);
    EXPECT_EQ(home.nowIndex, 0) << "the player's tab stays";
    EXPECT_EQ(home.nowList.size(), shipped + 1);
    EXPECT_EQ(Rows(home, song->id), 1) << "the home list shows a row for it without a restart";

    // The same file again must replace its entry: the list stays at one more than shipped, not
    // two.
    DropAndWait(drop, file);
    EXPECT_EQ(home.nowList.size(), shipped + 1);
    EXPECT_EQ(Rows(home, tempolane::kFirstImportedId), 1);
    const auto& all = music.GetMusicList();
    // Counts in the catalog itself as well, so a double entry cannot hide behind what the home
    // list chooses to show.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const tempolane::MusicData& s) {
                                return s.id == tempolane::kFirstImportedId;
                            }),
              1);

    // Replaced at another difficulty under the same id: its new chart, not the cached one.
    const size_t easyRows =
        music.GetMusicData(tempolane::kFirstImportedId)->noteConfig->infoList.size();
    tempolane::importer::ImportResult crazy;
    // No SongDrop here: the import runs on the test's own thread and the catalog is told by hand,
    // which allows a difficulty to be chosen.
    UntilTaken([&] {
        crazy = tempolane::importer::ImportSong({file, "crazy", "", "", songs()});
        ASSERT_TRUE(crazy.ok) << crazy.line;
        music.TakeImportedSong(crazy.id);
    });
    ASSERT_EQ(crazy.id, tempolane::kFirstImportedId);
    // Looked up again, as the earlier pointer was taken before the song was replaced.
    song = music.GetMusicData(crazy.id);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->difficulty, "crazy");
    // The row count must match what this import reported, and the next check that it exceeds the
    // old one shows the earlier chart is no longer served.
    EXPECT_EQ(song->noteConfig->infoList.size(), static_cast<size_t>(crazy.rows));
    EXPECT_GT(song->noteConfig->infoList.size(), easyRows);
}

}  // namespace
