// The catalog that the build assembles (hand-written lists plus the generated
// songs, charts, covers and effects) loads whole, as the game will read it.

#include <gtest/gtest.h>

#include "meta/music/music_manager.h"
#include "support/game_test.h"

namespace {

class BuiltCatalogTest : public testsupport::GameTest {
  public:
    // Restart is called here because virtual calls made while this constructor runs already reach
    // the Configure below; from a base constructor they would not.
    BuiltCatalogTest() { Restart(); }
    void Configure(engine::EngineConfig& config) override {
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.assetWorkers = 0;
    }
};

}  // namespace

TEST_F(BuiltCatalogTest, EverySongLoadsWithItsChartAudioAndCover) {
    auto& music = tempolane::MusicManager::Instance();
    int ready = 0;
    // Counting the calls instead of setting a flag also catches a ready report that comes twice.
    music.Init([&] { ++ready; });
    Settle();
    ASSERT_EQ(ready, 1);
    ASSERT_GE(music.musicList.size(), 8u);
    std::set<std::string> difficulties;
    for (size_t i = 0; i < music.musicList.size(); ++i) {
        const tempolane::MusicData& song = music.musicList[i];
        SCOPED_TRACE(song.name);
        EXPECT_EQ(song.id, static_cast<int>(i) + 1);
        EXPECT_TRUE(song.HasChart());
        difficulties.insert(song.difficulty);
        // This only proves that the files are there. Decoding is checked further down, for the
        // first song alone.
        for (const std::string& address : {tempolane::address::MusicAudio(song.area, song.musicUrl),
                                           tempolane::address::Cover(song.area, song.coverUrl)})
            EXPECT_TRUE(std::filesystem::exists(engine().assets().Resolve(address))) << address;
    }
    // Comparing whole sets fails on a misspelt difficulty in the built list as well as on one that
    // no song uses.
    EXPECT_EQ(difficulties, (std::set<std::string>{"easy", "hard", "crazy"}));
    EXPECT_EQ(music.musicList.front().difficulty, "easy")
        << "the default order opens with a friendly song";

    // One song's audio decodes with a real length.
    std::shared_ptr<engine::AudioClip> clip;
    const auto& first = music.musicList.front();
    engine().assets().LoadAudio(tempolane::address::MusicAudio(first.area, first.musicUrl),
                                [&](std::shared_ptr<engine::AudioClip> c) { clip = std::move(c); });
    // The clip arrives through a callback, so frames have to run before the pointer can be
    // checked.
    Settle();
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->length(), 60.0f);
    EXPECT_LE(clip->length(), 150.0f);
}
