/*
 * Checks the way from a chart's JSON text to the note groups a level plays. Parsing drops entries
 * and groups that break the format and logs a warning, or refuses the whole text with a reason;
 * merging then joins groups that start at the same time. LoadChart does both in that order and
 * also refuses a chart with no notes left. Merge results are compared through their keys and the
 * bits of their start times, parsed ones directly as groups, and warnings through a log capture
 * opened before the call.
 */
#include "core/chart/note_config.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/json.h"
#include "engine/log/log.h"

namespace {

using tempolane::NoteConfig;
using tempolane::NoteData;
using Groups = std::vector<std::vector<NoteData>>;

// Groups as their keys, and as the bit patterns of their start times, so a
// NaN compares equal to itself and -0 differs from 0.
std::vector<std::vector<std::string>> Keys(const Groups& groups) {
    std::vector<std::vector<std::string>> keys;
    for (const auto& group : groups) {
        // An empty group still adds an empty list, so its place in the order is compared too.
        keys.emplace_back();
        for (const auto& note : group) keys.back().push_back(note.pressKey);
    }
    return keys;
}
// Only the first entry's time is taken, as that is what a group is merged by. 1000 gives
// 0x447a0000, 0 gives 0 and -0 gives 0x80000000. An empty group is marked 0xffffffff, which no
// ordinary time has.
std::vector<uint32_t> Starts(const Groups& groups) {
    std::vector<uint32_t> starts;
    for (const auto& group : groups)
        starts.push_back(group.empty() ? 0xffffffffu : std::bit_cast<uint32_t>(group.front().time));
    return starts;
}

TEST(MergeSameTimeGroupsTest, GroupsStartingTogetherJoinTheEarliestInOrderOfFirstOccurrence) {
    struct Case {
        const char* name;
        Groups in;
        Groups out;
    };
    // In the first case the third group starts at 1000 like the first, so D goes behind A and B
    // while the group at 2000 keeps its place. Equality is exact: floats near 1000 lie about
    // 0.00006 apart, so 1000.001 is a time of its own. When -0 joins 0, the merged group still
    // starts with the 0 that came first.
    const std::vector<Case> cases{
        {"1.0, 2.0, 1.0",
         {{{1000, "A"}, {1000, "B"}}, {{2000, "C"}}, {{1000, "D"}}},
         {{{1000, "A"}, {1000, "B"}, {1000, "D"}}, {{2000, "C"}}}},
        {"neighbours with equal starts",
         {{{1000, "A"}}, {{1000, "B"}}, {{1000, "C"}}, {{2000, "D"}}},
         {{{1000, "A"}, {1000, "B"}, {1000, "C"}}, {{2000, "D"}}}},
        {"two interleaved times",
         {{{1000, "A"}}, {{2000, "B"}}, {{1000, "C"}}, {{2000, "D"}}, {{3000, "E"}}},
         {{{1000, "A"}, {1000, "C"}}, {{2000, "B"}, {2000, "D"}}, {{3000, "E"}}}},
        // Only first entries count, and the order of the groups is kept.
        {"later entry at another group's start",
         {{{2000, "A"}, {1000, "B"}}, {{1000, "C"}}},
         {{{2000, "A"}, {1000, "B"}}, {{1000, "C"}}}},
        {"nearly equal times",
         {{{1000.0f, "A"}}, {{1000.001f, "B"}}},
         {{{1000.0f, "A"}}, {{1000.001f, "B"}}}},
        {"zero and minus zero are one time",
         {{{0.0f, "A"}}, {{-0.0f, "B"}}},
         {{{0.0f, "A"}, {-0.0f, "B"}}}},
        {"a NaN start equals nothing", {{{NAN, "A"}}, {{NAN, "B"}}}, {{{NAN, "A"}}, {{NAN, "B"}}}},
        {"an empty group stays in its place",
         {{{1000, "A"}}, {}, {{1000, "B"}}},
         {{{1000, "A"}, {1000, "B"}}, {}}},
        {"empty chart", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Merging changes the config in place, so each case works on a copy of its input.
        NoteConfig config{c.in};
        tempolane::MergeSameTimeGroups(config);
        EXPECT_EQ(Keys(config.infoList), Keys(c.out));
        EXPECT_EQ(Starts(config.infoList), Starts(c.out));
    }
}

TEST(ParseNoteConfigTest, AChartFileBecomesItsGroupsWithFloatTimes) {
    auto config = tempolane::ParseNoteConfig(
        R"({"infoList": [[{"time": 1234.5, "pressKey": "Key"}, {"time": 1234.5, "pressKey": "Trap"}],
                         [{"time": 500, "pressKey": "Change3"}]], "extra": 1})",
        "chart");
    ASSERT_TRUE(config);
    // 1234.5 and 500 have exact float values, so plain equality works. The unknown "extra" member
    // is ignored.
    EXPECT_EQ(config->infoList,
              (Groups{{{1234.5f, "Key"}, {1234.5f, "Trap"}}, {{500.0f, "Change3"}}}));
    // Counts entries over all groups: two in the first and one in the second.
    EXPECT_EQ(config->NoteCount(), 3u);
}

TEST(ParseNoteConfigTest, TextThatIsNotAChartIsRefusedWithTheReason) {
    // Empty and cut-off text both fail as JSON. A bare array is valid JSON but lacks the outer
    // object, and an "infoList" that is an object is as good as none.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "not valid JSON"},
        {"{\"infoList\": [", "not valid JSON"},
        {"[[{\"time\": 1, \"pressKey\": \"Key\"}]]", "not a JSON object"},
        {"{}", "no \"infoList\" list"},
        {"{\"infoList\": {\"0\": []}}", "no \"infoList\" list"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(tempolane::ParseNoteConfig(text, "chart", &error));
        // The reason comes back bare, without the chart's name; LoadChart puts it in brackets in
        // its own message.
        EXPECT_EQ(error, reason);
    }
}

TEST(ParseNoteConfigTest, EntriesAndGroupsThatBreakTheFormatAreLeftOutWithAWarning) {
    engine::LogCapture log;
    auto config = tempolane::ParseNoteConfig(
        R"({"infoList": [
              [{"time": 1000, "pressKey": "Key"}, {"pressKey": "Key"}, {"time": "2", "pressKey": "Key"}],
              [],
              [{"time": 2000, "pressKey": 3}],
              "Key",
              [{"time": 1e300, "pressKey": "Key"}, 7],
              [{"time": 3000, "pressKey": "Coin"}]]})",
        "Assets/Music/A/Config/c.json");
    ASSERT_TRUE(config);
    // Only groups 0 and 5 keep a note. Five entries go: one without a time and one with a text
    // time in group 0, the number as key in group 2, and in group 4 the 1e300, too big for a
    // float, and the bare 7.
    EXPECT_EQ(config->infoList, (Groups{{{1000, "Key"}}, {{3000, "Coin"}}}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Assets/Music/A/Config/c.json: left out 5 entries"));
    // The four groups are the empty one, the "Key" that is no list, and groups 2 and 4, which lost
    // all their entries. The place named is the first fault of either kind, here the entry without
    // a time.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "4 empty or malformed groups (first at "
                             "group 0 entry 1)"));
}

TEST(ParseNoteConfigTest, GroupsPastTheCapAreLeftOutWithAWarning) {
    engine::LogCapture log;
    engine::Json list = engine::Json::array();
    // The outer braces are the group and the next ones its single entry, giving five groups that
    // start at 0, 100, 200, 300 and 400.
    for (int g = 0; g < 5; ++g) list.push_back({{{"time", g * 100}, {"pressKey", "Key"}}});
    const std::string text = engine::Json{{"infoList", list}}.dump();
    auto config = tempolane::ParseNoteConfig(text, "big.json", nullptr, 3);
    ASSERT_TRUE(config);
    // The cap of 3 keeps the first groups in file order and drops those at 300 and 400; the chart
    // is still accepted.
    EXPECT_EQ(config->infoList, (Groups{{{0, "Key"}}, {{100, "Key"}}, {{200, "Key"}}}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "big.json: 5 groups, more than the 3 a chart may have"));
    // Without the cap argument the default applies, which lets all five through.
    EXPECT_EQ(tempolane::ParseNoteConfig(text, "big.json")->infoList.size(), 5u);
}

TEST(LoadChartTest, AChartIsParsedAndMergedOrRefusedWithTheReason) {
    auto chart = tempolane::LoadChart(
        R"({"infoList": [[{"time": 1, "pressKey": "A"}], [{"time": 2, "pressKey": "B"}],
                         [{"time": 1, "pressKey": "C"}]]})",
        "chart");
    ASSERT_TRUE(chart.config);
    // C is in the third group but starts at 1 like A, so it ends up in the first: the merge has
    // run on the parsed groups.
    EXPECT_EQ(chart.config->infoList, (Groups{{{1, "A"}, {1, "C"}}, {{2, "B"}}}));

    // The second text is a well-formed chart, but one group is empty and the other's only entry
    // has no time, so nothing is left to play.
    for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
             {"{oops", "is not a chart (not valid JSON)"},
             {R"({"infoList": [[], [{"pressKey": "A"}]]})", "has no notes"}}) {
        SCOPED_TRACE(text);
        auto refused = tempolane::LoadChart(text, "chart");
        EXPECT_FALSE(refused.config);
        EXPECT_EQ(refused.error, error);
    }
}

}  // namespace
