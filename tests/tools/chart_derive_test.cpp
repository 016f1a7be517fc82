// Charts derived from a composition: playable, on real onsets, and shaped
// by the difficulty.

#include "content/chart_derive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/catalog.h"
#include "charting/chart_check.h"
#include "content/composition.h"

namespace tempolane::content {
namespace {

// Derives charts from one composed song at several difficulties and checks them against that
// song's notes and sections, then checks the song list on its own. Measure reduces a chart to
// counts and its longest gap, while RowRate and KindRate turn row times into densities that the
// tests compare between sections and difficulties. Chart times are in milliseconds and song times
// in seconds, so one side is converted before they meet. The helpers take a row's time from its
// first entry, so a row must not be empty.
struct Shape {
    int rows = 0, chords = 0, traps = 0, moves = 0, coins = 0, plainGates = 0;
    double longestGap = 0;  // seconds between rows
};

Shape Measure(const Chart& chart) {
    Shape s;
    double previous = -1;
    for (const ChartRow& row : chart.infoList) {
        ++s.rows;
        int keys = 0;
        for (const ChartEntry& e : row) {
            keys += e.pressKey == "Key";
            s.traps += e.pressKey == "Trap";
            s.moves += e.pressKey == "Move";
            s.coins += e.pressKey == "Coin";
            s.plainGates += e.pressKey == "Change";
        }
        // A chord is a row with two or more "Key" entries; a key beside a coin or a trap does not
        // count.
        s.chords += keys >= 2;
        double t = row.front().time / 1000;
        // The -1 start value means no row seen yet, so the silence before the first row is not
        // counted as a gap.
        if (previous >= 0) s.longestGap = std::max(s.longestGap, t - previous);
        previous = t;
    }
    return s;
}

// Rows per second from `from` to `to` seconds of song time.
double RowRate(const Chart& chart, double from, double to) {
    int n = 0;
    for (const ChartRow& row : chart.infoList) {
        double t = row.front().time / 1000;
        // Both ends shift a millisecond early, so a row on a boundary that rounding put slightly
        // before it still counts for the range that starts there, and adjacent ranges never count
        // it twice.
        n += t >= from - 1e-3 && t < to - 1e-3;
    }
    return n / (to - from);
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
    // Rounding to whole milliseconds lets the set find a time that differs only by floating-point
    // error.
    for (const Note& n : song.notes) onsets.insert(std::llround(n.time * 1000));
    Chart chart = Derive(GetParam());
    ASSERT_GT(chart.infoList.size(), 40u);
    for (const ChartRow& row : chart.infoList)
        for (const ChartEntry& e : row)
            EXPECT_TRUE(onsets.count(std::llround(e.time))) << e.pressKey << " at " << e.time;
    ChartReport report = CheckChart(chart, GoalsFor(GetParam()));
    for (const ChartIssue& issue : report.errors) ADD_FAILURE() << FormatIssue(GetParam(), issue);
}

TEST_P(ChartEachDifficulty, EverySectionAfterTheFirstOpensWithAGate) {
    Chart chart = Derive(GetParam());
    std::set<long long> gateTimes;
    for (const ChartRow& row : chart.infoList)
        for (const ChartEntry& e : row)
            if (ChartKeyOf(e.pressKey) == ChartKey::Gate) gateTimes.insert(std::llround(e.time));
    // Starts at 1 because the opening section needs no gate.
    for (size_t i = 1; i < song.sections.size(); ++i)
        EXPECT_TRUE(gateTimes.count(std::llround(song.sections[i].start * 1000)))
            << "section " << i;
    EXPECT_GT(Measure(chart).plainGates, 0);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, ChartEachDifficulty,
                         ::testing::Values("easy", "hard", "crazy"));

// Mean rows per second over the sections of one kind.
double KindRate(const Chart& chart, const Composition& song, SectionKind kind) {
    double rows = 0, seconds = 0;
    for (const Section& s : song.sections) {
        if (s.kind != kind) continue;
        // Rate times length gives back the row count, so long sections weigh more: 8 s at 2 rows/s
        // and 4 s at 5 rows/s give 36 / 12 = 3, not 3.5. With no section of the kind the result is
        // 0 / 0, a NaN, which fails the comparisons below.
        rows += RowRate(chart, s.start, s.end) * (s.end - s.start);
        seconds += s.end - s.start;
    }
    return rows / seconds;
}

TEST_F(ChartDerive, TheLadderClimbsInSteps) {
    Chart easy = Derive("easy"), hard = Derive("hard"), crazy = Derive("crazy");
    double easyDrop = KindRate(easy, song, SectionKind::Drop);
    double hardDrop = KindRate(hard, song, SectionKind::Drop);
    EXPECT_GE(easyDrop, 1.2);
    EXPECT_LE(easyDrop, 1.6);
    EXPECT_NEAR(hardDrop, 2.5, 0.3);
    EXPECT_GE(KindRate(crazy, song, SectionKind::Drop), 1.3 * hardDrop);

    Shape e = Measure(easy), h = Measure(hard), c = Measure(crazy);
    // Neither count can be negative, so a zero sum means both are zero.
    EXPECT_EQ(e.chords + e.traps, 0);  // easy: single notes and coins
    EXPECT_GT(e.coins, 0);
    // Chords must fit beside the centre under every road curve, so they are fewer.
    EXPECT_GT(h.chords * 20, h.rows);
    EXPECT_GT(h.traps, 0);
    EXPECT_GT(c.chords * 20, c.rows);
    EXPECT_GT(c.traps, h.traps);
}

TEST_P(ChartEachDifficulty, DensityFollowsTheEnergy) {
    Chart chart = Derive(GetParam());
    EXPECT_LE(Measure(chart).longestGap, 4.0);
    double verse = KindRate(chart, song, SectionKind::Verse);
    double drop = KindRate(chart, song, SectionKind::Drop);
    EXPECT_LT(KindRate(chart, song, SectionKind::Break), 0.6 * drop);  // breaks breathe
    for (const Section& s : song.sections) {
        if (s.kind != SectionKind::Build) continue;
        double middle = (s.start + s.end) / 2;
        // A row right on the middle belongs to the second half.
        double first = RowRate(chart, s.start, middle), second = RowRate(chart, middle, s.end);
        EXPECT_GE(first, verse * 0.9) << "a build is no sparser than the verse";
        EXPECT_GT(second, first) << "the build's second half rises into the drop";
    }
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
        // Ids are the list position plus one, so inserting a song means renumbering those after
        // it.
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
    // Set equality asks for each of the three to appear and for no other value.
    EXPECT_EQ(difficulties, (std::set<std::string>{"crazy", "easy", "hard"}));
    EXPECT_EQ(unlocks, (std::set<int>{0, 1, 2}));
    // The set drops duplicates, so the sizes match only when no two songs share a tempo.
    EXPECT_EQ(tempos.size(), songs.size());
    EXPECT_GT(hot, 0);
    EXPECT_GT(fresh, 0);
}

}  // namespace
}  // namespace tempolane::content
