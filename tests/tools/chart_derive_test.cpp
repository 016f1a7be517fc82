// Charts derived from a composition: playable, on real onsets, and shaped
// by the difficulty.

#include "content/chart_derive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/catalog.h"
#include "content/chart_check.h"
#include "content/composition.h"

namespace tempolane::content {
namespace {

struct Shape {
    int rows = 0, multi = 0, traps = 0, moves = 0, coins = 0, gates = 0, plainGates = 0;
    int offStrongKeys = 0;  // notes away from beats 1 and 3 of a bar
    double closest = 1e9;   // smallest gap between rows, seconds
};

Shape Measure(const Chart& chart, const Composition& song) {
    Shape s;
    double previous = -1;
    for (const ChartRow& row : chart.infoList) {
        ++s.rows;
        int objects = 0;
        for (const ChartEntry& e : row) {
            if (e.pressKey != "None") ++objects;
            s.traps += e.pressKey == "Trap";
            s.moves += e.pressKey == "Move";
            s.coins += e.pressKey == "Coin";
            s.gates += IsGateKey(e.pressKey);
            s.plainGates += e.pressKey == "Change";
            if (e.pressKey == "Key") {
                double beats = (e.time / 1000 - kLeadIn) / song.beat;
                double inBar = std::fmod(beats, 4);
                if (std::fabs(inBar - 2 * std::round(inBar / 2)) > 0.01) ++s.offStrongKeys;
            }
        }
        s.multi += objects >= 2;
        double t = row.front().time / 1000;
        if (previous >= 0) s.closest = std::min(s.closest, t - previous);
        previous = t;
    }
    return s;
}

class ChartDerive : public ::testing::Test {
  protected:
    // One song for every difficulty, so only the difficulty differs.
    const Composition song = Compose(Catalog()[3]);
    Chart Derive(const std::string& difficulty) const { return DeriveChart(song, difficulty, 7); }
};
class ChartEachDifficulty : public ChartDerive,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(ChartEachDifficulty, EveryEntrySitsOnAnOnsetAndTheChartIsPlayable) {
    std::set<long long> onsets;
    for (const Note& n : song.notes) onsets.insert(std::llround(n.time * 1000));
    Chart chart = Derive(GetParam());
    ASSERT_GT(chart.infoList.size(), 40u);
    for (const ChartRow& row : chart.infoList)
        for (const ChartEntry& e : row)
            EXPECT_TRUE(onsets.count(std::llround(e.time))) << e.pressKey << " at " << e.time;
    ChartReport report = CheckChart(chart);
    for (const ChartIssue& issue : report.errors) ADD_FAILURE() << FormatIssue(GetParam(), issue);
}

TEST_P(ChartEachDifficulty, EverySectionAfterTheFirstOpensWithAGate) {
    Chart chart = Derive(GetParam());
    std::set<long long> gateTimes;
    for (const ChartRow& row : chart.infoList)
        for (const ChartEntry& e : row)
            if (IsGateKey(e.pressKey)) gateTimes.insert(std::llround(e.time));
    for (size_t i = 1; i < song.sections.size(); ++i)
        EXPECT_TRUE(gateTimes.count(std::llround(song.sections[i].start * 1000)))
            << "section " << i;
    EXPECT_GT(Measure(chart, song).plainGates, 0);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, ChartEachDifficulty,
                         ::testing::Values("easy", "hard", "crazy"));

TEST_F(ChartDerive, EasyIsSingleNotesOnStrongBeats) {
    Shape easy = Measure(Derive("easy"), song);
    EXPECT_EQ(easy.traps, 0);
    EXPECT_EQ(easy.moves, 0);
    EXPECT_EQ(easy.offStrongKeys, 0);
    EXPECT_LE(easy.multi * 10, easy.rows);  // mostly one object a row
    EXPECT_GE(easy.closest, 1.9 * song.beat * 0.99);
}

TEST_F(ChartDerive, HardAndCrazyGrowDenserWithMoreTraps) {
    Shape easy = Measure(Derive("easy"), song);
    Shape hard = Measure(Derive("hard"), song);
    Shape crazy = Measure(Derive("crazy"), song);
    EXPECT_GT(hard.rows, easy.rows * 3 / 2);
    EXPECT_GT(hard.multi * 5, hard.rows);  // rows of two or three are common
    EXPECT_GT(hard.moves, 0);
    EXPECT_GT(hard.coins, 0);
    EXPECT_GT(hard.traps, 0);
    EXPECT_GT(crazy.rows, hard.rows);
    EXPECT_GT(crazy.traps, hard.traps);
    EXPECT_LT(crazy.closest, song.beat * 0.6);  // fast runs on the eighths
}

TEST(SongList, OpensFriendlyAndMixesDifficultiesAndUnlocks) {
    const auto& songs = Catalog();
    ASSERT_GE(songs.size(), 8u);
    EXPECT_EQ(songs[0].difficulty, "easy");
    EXPECT_EQ(songs[0].unlockType, 0);
    std::set<std::string> difficulties;
    std::set<int> unlocks;
    std::set<double> tempos;
    int hot = 0, fresh = 0;
    for (size_t i = 0; i < songs.size(); ++i) {
        EXPECT_EQ(songs[i].id, static_cast<int>(i) + 1);
        difficulties.insert(songs[i].difficulty);
        unlocks.insert(songs[i].unlockType);
        tempos.insert(songs[i].bpm);
        hot += songs[i].isHot;
        fresh += songs[i].isNew;
        Composition song = Compose(songs[i]);
        EXPECT_GE(song.length, 60) << songs[i].slug;
        EXPECT_LE(song.length, 150) << songs[i].slug;
    }
    EXPECT_EQ(difficulties, (std::set<std::string>{"crazy", "easy", "hard"}));
    EXPECT_EQ(unlocks, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(tempos.size(), songs.size());
    EXPECT_GT(hot, 0);
    EXPECT_GT(fresh, 0);
}

}  // namespace
}  // namespace tempolane::content
