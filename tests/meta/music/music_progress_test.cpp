/*
 * Checks how unlocks, stars and favourites are kept in three saved maps keyed by song id and
 * copied onto the songs when the list loads. The tests either change progress through the music
 * manager and restart, or put raw saved text in place before loading, to see what a damaged save
 * leaves behind. Progress must be written or planted before LoadSongs, since that is when it
 * reaches the songs.
 */
#include <map>
#include <string>

#include "core/save_keys.h"
#include "engine/log/log.h"
#include "engine/prefs/preferences.h"
#include "song_fixture.h"

namespace {

namespace keys = tempolane::keys;
using BoolMap = std::map<int, bool>;
using IntMap = std::map<int, int>;

class MusicProgressTest : public songtest::SongTest {
  protected:
    // Only writes the files and leaves loading to the tests, because some of them must plant saved
    // text first.
    void SetUp() override { WriteSongs({{}, {}, {}, {}}); }
};

TEST_F(MusicProgressTest, AFreshSaveGetsTheThreeMapsAtOnceAndEverySongStartsLocked) {
    ASSERT_EQ(LoadSongs(), 1);
    for (const char* key : {keys::kUnlockMusicDic, keys::kStarMusicDic, keys::kFavouriteMusicDic}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(store().HasData(key));
    }
    // An empty map has to be saved as an object, not as null or an array.
    EXPECT_NE(store().ToText().find("\"unlockMusicDic\":{}"), std::string::npos);
    for (const auto& song : music().GetMusicList()) {
        EXPECT_FALSE(song.isUnlock);
        EXPECT_EQ(song.star, 0);
        EXPECT_FALSE(song.isFavorite);
    }
}

TEST_F(MusicProgressTest, UnlocksStarsAndFavouritesSurviveASaveAndANewStart) {
    ASSERT_EQ(LoadSongs(), 1);
    music().UnlockMusic(2);
    // Unlocking a song twice must leave a single entry.
    music().UnlockMusic(2);
    music().SetStar(1, 3);
    music().SetStar(1, 1);  // a later, weaker win replaces the stars
    music().SetStar(3, 2);
    music().SetFavourite(3, true);
    music().SetFavourite(4, true);
    // Taking back a favourite stores false and keeps the entry, so the map still holds song 4
    // after the restart while the favourites list holds only song 3.
    music().SetFavourite(4, false);
    EXPECT_EQ(store().GetData<BoolMap>(keys::kUnlockMusicDic, {}), (BoolMap{{2, true}}));
    EXPECT_EQ(store().GetData<IntMap>(keys::kStarMusicDic, {}), (IntMap{{1, 1}, {3, 2}}));
    SaveAndRestart();

    ASSERT_EQ(LoadSongs(), 1);
    EXPECT_EQ(music().unlockMusicDic, (BoolMap{{2, true}}));
    EXPECT_EQ(music().starMusicDic, (IntMap{{1, 1}, {3, 2}}));
    EXPECT_EQ(music().favouriteMusicDic, (BoolMap{{3, true}, {4, false}}));
    struct Expect {
        bool unlocked;
        int star;
        bool favourite;
    };
    const std::map<int, Expect> songs{{1, {false, 1, false}},
                                      {2, {true, 0, false}},
                                      {3, {false, 2, true}},
                                      {4, {false, 0, false}}};
    for (const auto& [id, want] : songs) {
        SCOPED_TRACE(id);
        const auto* song = music().GetMusicData(id);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->isUnlock, want.unlocked);
        EXPECT_EQ(song->star, want.star);
        EXPECT_EQ(song->isFavorite, want.favourite);
    }
    EXPECT_EQ(Ids(music().GetFavMusicList()), (std::vector<int>{3}));
}

TEST_F(MusicProgressTest, ADamagedSavedMapKeepsEveryEntryThatCanStillBeRead) {
    // In the unlock map, "x" is not a song id and "yes" is not a bool, so just 1 and 3 survive.
    // The star count 2.0 is read as 2, and a 5 in place of the favourites map gives an empty one.
    engine().prefs().Set(keys::kPrefsEntry,
                         R"({"unlockMusicDic":{"1":true,"x":true,"2":"yes","3":false},)"
                         R"("starMusicDic":{"1":2.0,"4":3},"favouriteMusicDic":5})");
    engine::LogCapture log;
    ASSERT_EQ(LoadSongs(), 1);

    EXPECT_EQ(music().unlockMusicDic, (BoolMap{{1, true}, {3, false}}));
    EXPECT_EQ(music().starMusicDic, (IntMap{{1, 2}, {4, 3}}));
    EXPECT_TRUE(music().favouriteMusicDic.empty());
    EXPECT_TRUE(music().GetMusicData(1)->isUnlock);
    EXPECT_EQ(music().GetMusicData(4)->star, 3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"unlockMusicDic\" entry \"2\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"favouriteMusicDic\" is not a map"));

    // A saved "not unlocked" entry must not outlive an unlock.
    music().UnlockMusic(3);
    SaveAndRestart();
    ASSERT_EQ(LoadSongs(), 1);
    EXPECT_TRUE(music().GetMusicData(3)->isUnlock);
    EXPECT_TRUE(music().GetMusicData(1)->isUnlock);
}

TEST_F(MusicProgressTest, AStarCountBeyond32BitsIsDroppedNotWrapped) {
    // The value is above 2147483647, the 32-bit maximum. Cut to its low 32 bits it would become
    // 1215752191 stars; the entry is dropped instead, and song 2 keeps its own.
    engine().prefs().Set(keys::kPrefsEntry, R"({"starMusicDic":{"1":99999999999,"2":3}})");
    ASSERT_EQ(LoadSongs(), 1);
    EXPECT_EQ(music().starMusicDic, (IntMap{{2, 3}}));
    EXPECT_EQ(music().GetMusicData(1)->star, 0);
}

TEST_F(MusicProgressTest, ARepeatedSongIdKeepsTheFirstSong) {
    WriteList(R"([{"id": 1, "name": "First"}, {"id": 1, "name": "Again"}])");
    engine::LogCapture log;
    LoadSongs();
    // Neither entry has a chart, so the check uses GetMusicList, which also holds songs that
    // cannot be played.
    EXPECT_EQ(music().GetMusicList().size(), 1u);
    EXPECT_EQ(music().GetMusicList()[0].name, "First");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "id 1 is repeated"));
}

}  // namespace
