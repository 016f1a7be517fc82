/*
 * Checks how the music catalog loads a song list with its charts, and what its lists and lookups
 * return afterwards. A test writes the files first, then calls LoadSongs, which runs Init, settles
 * the game and counts the ready reports, and only then queries the manager. The global songSort
 * can be changed after loading, because the promoted order follows its value at the time of the
 * query. ImportedSongsTest adds a second list from the player's data folder.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/save_keys.h"
#include "engine/log/log.h"
#include "song_fixture.h"

namespace {

using songtest::ChartJson;
using songtest::SongSpec;
namespace keys = tempolane::keys;

class MusicCatalogTest : public songtest::SongTest {};

TEST_F(MusicCatalogTest, ReadyIsReportedOnceWhateverTheSongListHolds) {
    struct Case {
        const char* name;
        std::function<void(MusicCatalogTest&)> write;
        size_t songs;  // in GetMusicList
        std::vector<int> playable;
    };
    const std::vector<Case> cases{
        {"two good songs",
         [](auto& t) {
             t.WriteSongs({{}, {}});
         },
         2,
         {1, 2}},
        {"an empty list", [](auto& t) { t.WriteList("[]"); }, 0, {}},
        {"no list file", [](auto&) {}, 0, {}},
        {"a list that is not JSON", [](auto& t) { t.WriteList("[{\"id\": 1,"); }, 0, {}},
        {"a list that is not an array", [](auto& t) { t.WriteList("{\"id\": 1}"); }, 0, {}},
        {"an element that is not a song",
         [](auto& t) {
             t.WriteSongs({{}, {}});
             auto list =
                 engine::Json::parse(std::ifstream(t.assets_.path() / "Config/MusicList.json"));
             // The number 42 goes between the two songs, so the second song moves to index 2 and
             // is renumbered to id 3. Its noteConfigUrl still says chart2, so its chart is found.
             // The stray element keeps a place in GetMusicList, which makes 3, but it is not
             // playable.
             list.insert(list.begin() + 1, 42);
             list[2]["id"] = 3;
             t.WriteList(list.dump());
         },
         3,
         {1, 3}},
        {"every chart broken",
         [](auto& t) {
             t.WriteSongs({SongSpec().NoChart(), SongSpec().Chart("{}"), SongSpec().Chart("")});
         },
         3,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The folders are cleared before the case writes, since files of the case before would
        // otherwise be loaded. The case without a list file writes nothing and depends on this.
        std::filesystem::remove_all(assets_.path() / "Config");
        std::filesystem::remove_all(assets_.path() / "Music");
        c.write(*this);
        EXPECT_EQ(LoadSongs(), 1);
        EXPECT_EQ(music().GetMusicList().size(), c.songs);
        EXPECT_EQ(Ids(music().GetSortMusicList()), c.playable);
    }
}

TEST_F(MusicCatalogTest, ASongWhoseChartFailedIsLeftOutOfEveryListAndLookupWithTheReasonLogged) {
    WriteSongs({SongSpec().Hot(), SongSpec().Hot().Chart("{\"infoList\": [[{\"time\": 1000,"),
                SongSpec().Hot().NoChart(), SongSpec().Hot().Chart("{\"infoList\": []}"),
                SongSpec().Hot()});
    engine::LogCapture log;
    ASSERT_EQ(LoadSongs(), 1);

    EXPECT_EQ(music().GetMusicList().size(), 5u);
    // The sort names just the three failed songs, so an explicit promotion must not bring them
    // back either.
    global().songSort = {2, 3, 4};
    EXPECT_EQ(Ids(music().GetSortMusicList()), (std::vector<int>{1, 5}));
    EXPECT_EQ(Ids(music().GetHotMusicList()), (std::vector<int>{1, 5}));
    for (int id : {2, 3, 4}) {
        SCOPED_TRACE(id);
        music().SetFavourite(id, true);
        EXPECT_EQ(music().GetMusicData(id), nullptr);
        EXPECT_NE(music().GetNextMusicData(1)->id, id);
    }
    EXPECT_TRUE(music().GetFavMusicList().empty());
    EXPECT_TRUE(
        log.Contains("2 is not have config: Assets/Music/Test/Config/chart2.json is not "
                     "a chart (not valid JSON)"));
    EXPECT_TRUE(
        log.Contains("3 is not have config: Assets/Music/Test/Config/chart3.json could "
                     "not be read"));
    EXPECT_TRUE(
        log.Contains("4 is not have config: Assets/Music/Test/Config/chart4.json has no "
                     "notes"));
}

TEST_F(MusicCatalogTest, EveryChartIsParsedAndMergedBeforeReadyIsReported) {
    WriteSongs({{},
                SongSpec().Chart(ChartJson(
                    {{{1000, "Key"}, {1000, "Coin"}}, {{2000, "Key"}}, {{1000, "Trap"}}}))});
    bool lastChartIn = false;
    // Init is called directly because the check has to run inside the ready callback. Song 2 is
    // last in the list; finding it there shows that its chart was in before ready, not merely
    // after settling.
    music().Init([&] { lastChartIn = music().GetMusicData(2) != nullptr; });
    Settle();
    ASSERT_TRUE(lastChartIn);

    const auto& groups = music().GetMusicData(2)->noteConfig->infoList;
    ASSERT_EQ(groups.size(), 2u);
    using tempolane::NoteData;
    // Groups with the same time become one, in file order: the third group, at 1000, joins the
    // first behind its Key and Coin, and the one at 2000 stays alone. Three groups leave two.
    EXPECT_EQ(groups[0], (std::vector<NoteData>{{1000, "Key"}, {1000, "Coin"}, {1000, "Trap"}}));
    EXPECT_EQ(groups[1], (std::vector<NoteData>{{2000, "Key"}}));
}

TEST_F(MusicCatalogTest, TheSongListRecordIsReadAndABadMemberIsLoggedWithItsSong) {
    // Song 2 has a number for its name and text for its unlockValue. These fall back to an empty
    // string and 0 while isNew is still read, so a bad member does not cost the whole song.
    WriteList(R"([{"id": 1, "name": "Neon", "singer": "Ada", "coverUrl": "c1", "musicUrl": "m1",
                   "noteConfigUrl": "n1", "difficulty": "crazy", "unlockType": 2,
                   "unlockValue": 300, "isHot": true, "isNew": false, "area": "Test"},
                  {"id": 2, "name": 7, "unlockValue": "cheap", "isNew": true, "area": "Test",
                   "noteConfigUrl": "n2"}])");
    WriteAsset("Music/Test/Config/n1.json", ChartJson({{{500, "Key"}}}));
    WriteAsset("Music/Test/Config/n2.json", ChartJson({{{500, "Key"}}}));
    engine::LogCapture log;
    ASSERT_EQ(LoadSongs(), 1);

    const auto* neon = music().GetMusicData(1);
    ASSERT_NE(neon, nullptr);
    EXPECT_EQ(neon->name, "Neon");
    EXPECT_EQ(neon->singer, "Ada");
    EXPECT_EQ(neon->coverUrl, "c1");
    EXPECT_EQ(neon->musicUrl, "m1");
    EXPECT_EQ(neon->difficulty, "crazy");
    EXPECT_EQ(neon->unlockType, 2);
    EXPECT_EQ(neon->unlockValue, 300);
    EXPECT_TRUE(neon->isHot);
    EXPECT_FALSE(neon->isNew);
    const auto* second = music().GetMusicData(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "");
    EXPECT_EQ(second->unlockValue, 0);
    EXPECT_TRUE(second->isNew);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "element 1: \"name\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "element 1: \"unlockValue\""));
}

class SongOrderTest : public songtest::SongTest {
  protected:
    // Song 2 hot, 4 new, 6 hot and new, 5 without a chart.
    void SetUp() override {
        WriteSongs({{},
                    SongSpec().Hot(),
                    {},
                    SongSpec().New(),
                    SongSpec().NoChart(),
                    SongSpec().Hot().New(),
                    {}});
        ASSERT_EQ(LoadSongs(), 1);
    }
};

TEST_F(SongOrderTest, PromotedOrderIsSongSortThenHotThenNewThenTheRest) {
    // Each pair is a songSort and the order expected from it. For {4, 2}, songs 4 and 2 come
    // first, then 6 as the hot song left, no new song since 4 and 6 are used, then 1, 3 and 7.
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases{
        {{3, 1}, {3, 1, 2, 6, 4, 7}},
        {{}, {2, 6, 4, 1, 3, 7}},
        {{4, 2}, {4, 2, 6, 1, 3, 7}},
        // Skipped: outside 1..7, repeated, or a song without a chart.
        {{0, 3, 8, -1, 3, 5, 1}, {3, 1, 2, 6, 4, 7}},
    };
    engine::LogCapture log;
    for (const auto& [sort, order] : cases) {
        SCOPED_TRACE(::testing::PrintToString(sort));
        global().songSort = sort;
        EXPECT_EQ(Ids(music().GetSortMusicList()), order);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "songSort value 8 is not a position"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "songSort value 0 is not a position"));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "songSort value 3 is given more than once"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "songSort value 5 names a song without"));
}

TEST_F(SongOrderTest, NextSongFollowsThePromotedOrderAndWrapsToTheFirst) {
    global().songSort = {3, 1};  // order 3, 1, 2, 6, 4, 7
    // Song 7 is last and wraps to 3. Song 5 has no chart and 99 does not exist, so neither has a
    // place in the order and both get the first song instead of null.
    const std::vector<std::pair<int, int>> cases{
        {3, 1}, {1, 2}, {6, 4}, {7, 3}, {5, 3}, {99, 3},
    };
    for (const auto& [id, next] : cases) {
        SCOPED_TRACE(id);
        auto* song = music().GetNextMusicData(id);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->id, next);
    }
}

TEST_F(SongOrderTest, TheRandomLockedSongIsAlwaysALockedSongWithAChartAndNoneOnceAllAreUnlocked) {
    for (int id : {1, 2, 3}) music().UnlockMusic(id);
    std::set<int> drawn;
    // Even draws from three songs would miss one of them in 60 tries with a chance of about 3 *
    // (2/3)^60, below one in a billion, so the set can be compared exactly.
    for (int i = 0; i < 60; ++i) {
        auto* song = music().GetRandomLockMusicData();
        ASSERT_NE(song, nullptr);
        drawn.insert(song->id);
    }
    EXPECT_EQ(drawn, (std::set<int>{4, 6, 7}));

    // Song 5 was never unlocked, but without a chart it is no candidate, so the answer is null.
    for (int id : {4, 6, 7}) music().UnlockMusic(id);
    EXPECT_EQ(music().GetRandomLockMusicData(), nullptr);
}

}  // namespace

// The player's imported songs: their own list under the data folder, read after the shipped one.
class ImportedSongsTest : public songtest::SongTest {
  public:
    // Virtual calls made while the SongTest constructor runs reach SongTest::Configure, so its
    // Restart builds a game without the mount. In this constructor's body the override is in
    // place, and a second start picks it up.
    ImportedSongsTest() { Restart(); }  // with the mount: the base's start could not see it
    void Configure(engine::EngineConfig& config) override {
        SongTest::Configure(config);
        config.assetMounts = {{tempolane::address::kImportedPrefix, data_.path() / "Songs"}};
    }
    static engine::Json Imported(int id) {
        const std::string n = std::to_string(id);
        return {{"id", id},
                {"name", "Mine " + n},
                {"singer", "Me"},
                {"coverUrl", n + "/cover"},
                {"musicUrl", n + "/song"},
                {"noteConfigUrl", n + "/chart"},
                {"difficulty", "hard"},
                {"area", tempolane::address::kImportedArea}};
    }
};

TEST_F(ImportedSongsTest, FollowTheShippedSongsAndKeepTheirStarsLikeThem) {
    WriteSongs({{}, {}});
    // Id 7 is below the lowest imported id, 1001, and is dropped altogether. Song 1002 has no
    // chart file, so it stays in GetMusicList but not among the playable songs.
    data_.Write("Songs/songs.json",
                engine::Json::array({Imported(1001), Imported(7), Imported(1002)}).dump());
    data_.Write("Songs/1001/chart.json", songtest::ChartJson({{{1000.0f, "Key"}}}));
    engine::LogCapture log;
    ASSERT_EQ(LoadSongs(), 1);
    std::vector<int> listed;
    for (const auto& song : music().GetMusicList()) listed.push_back(song.id);
    EXPECT_EQ(listed, (std::vector<int>{1, 2, 1001, 1002}));
    EXPECT_TRUE(log.Contains("song id 7 is below 1001"));
    EXPECT_TRUE(log.Contains("1002 is not have config: Songs/1002/chart.json could not be read"));
    const tempolane::MusicData* mine = music().GetMusicData(1001);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->isUnlock) << "the player's own song is theirs from the start";
    EXPECT_EQ(Ids(music().GetSortMusicList()), (std::vector<int>{1, 2, 1001}));

    music().SetStar(1001, 3);
    // The catalog is loaded again after the restart, so the star can only come from the saved
    // data.
    SaveAndRestart();
    ASSERT_EQ(LoadSongs(), 1);
    EXPECT_EQ(music().GetMusicData(1001)->star, 3);
}

TEST_F(ImportedSongsTest, ADamagedListLeavesTheShippedSongsWithOneLine) {
    WriteSongs({{}, {}});
    data_.Write("Songs/songs.json", "[{\"id\": 1001, \"name\": ");
    engine::LogCapture log;
    ASSERT_EQ(LoadSongs(), 1);
    EXPECT_EQ(music().GetMusicList().size(), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Songs/songs.json could not be read"));
}
