// The chart checker: a summary for a good chart, and for each kind of bad
// chart the group it blames and why.

#include "charting/chart_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace tempolane::charting {
namespace {

std::string Entry(int time, const std::string& key) {
    return "{\"time\":" + std::to_string(time) + ",\"pressKey\":\"" + key + "\"}";
}
std::string Group(int time, std::initializer_list<const char*> keys) {
    std::string out = "[";
    for (const char* k : keys) {
        if (out.size() > 1) out += ',';
        out += Entry(time, k);
    }
    return out + "]";
}
std::string File(std::initializer_list<std::string> groups) {
    std::string out = "{\"infoList\":[";
    bool first = true;
    for (const std::string& g : groups) out += (first ? "" : ",") + g, first = false;
    return out + "]}";
}

TEST(ChartCheck, SummarisesAGoodChart) {
    ChartReport report = CheckChartText(
        File({Group(1000, {"Key"}), Group(1500, {"Key", "Coin"}), Group(2000, {"Change2"}),
              Group(3000, {"Key", "Trap"}), Group(4000, {"Key", "None"}), Group(5000, {"Move"}),
              Group(5500, {"Key", "Key", "Key"}), Group(6000, {"Key", "Key", "Trap"})}));
    ASSERT_TRUE(report.Ok()) << FormatIssue("chart", report.errors.front());
    EXPECT_EQ(report.summary.groups, 8);
    EXPECT_EQ(report.summary.entriesByKind.at("Key"), 9);
    EXPECT_EQ(report.summary.entriesByKind.at("None"), 1);
    EXPECT_DOUBLE_EQ(report.summary.lengthSeconds, 6.0);
    EXPECT_DOUBLE_EQ(report.summary.peakPerSecond, 6.0);  // 5500..6499 ms: three keys, two, a trap
    EXPECT_DOUBLE_EQ(report.summary.longestGapSeconds, 1.0);
    // The gate at 2 s splits the chart: two rows in 1 s, then six rows over 4 s.
    ASSERT_EQ(report.summary.sections.size(), 2u);
    EXPECT_DOUBLE_EQ(report.summary.sections[0].rowsPerSecond, 2.0);
    EXPECT_DOUBLE_EQ(report.summary.sections[1].rowsPerSecond, 1.5);
}

struct BadChart {
    const char* name;
    std::string text;
    int group;           // blamed group, -1 for the file
    const char* reason;  // part of the reason
};

std::string Crowded() {
    std::string groups;
    for (int i = 0; i < 9; ++i) {
        if (i) groups += ',';
        groups += Group(1000 + i * 100, {"Key", "Coin"});
    }
    return "{\"infoList\":[" + groups + "]}";
}

TEST(ChartCheck, BlamesTheGroupAndSaysWhy) {
    const BadChart cases[] = {
        {"not json", "{\"infoList\": [", -1, "not valid JSON"},
        {"no list", "{\"notes\": []}", -1, "\"infoList\""},
        {"group not a list", File({Group(1000, {"Key"}), "{}"}), 1, "list of entries"},
        {"entry without time", "{\"infoList\":[[{\"pressKey\":\"Key\"}]]}", 0, "numeric \"time\""},
        {"unknown key", File({Group(1000, {"Key"}), Group(2000, {"Jump"})}), 1,
         "unknown key \"Jump\""},
        {"gate digit 5", File({Group(1000, {"Change5"})}), 0, "digit must be 1 to 4"},
        {"gate digit 0", File({Group(1000, {"Key"}), Group(2000, {"Change0"})}), 1,
         "digit must be 1 to 4"},
        {"empty group", File({Group(1000, {"Key"}), "[]"}), 1, "empty group"},
        {"unsorted", File({Group(2000, {"Key"}), Group(1000, {"Key"})}), 1, "unsorted"},
        {"same time", File({Group(1000, {"Key"}), Group(1000, {"Coin"})}), 1, "same time"},
        {"too dense", Crowded(), 0, "entries within one second"},
        {"no groups", "{\"infoList\": []}", -1, "no groups"},
        {"negative time", File({Group(-5, {"Key"})}), 0, "non-negative"},
        {"beyond a day", "{\"infoList\":[[{\"time\":1e39,\"pressKey\":\"Key\"}]]}", 0,
         "beyond a day"},
        // 2^24 + 1 is 2^24 as a 32-bit float: the game would merge the two rows.
        {"same time as float", File({Group(16777216, {"Key"}), Group(16777217, {"Key"})}), 1,
         "same time"},
        {"long silence", File({Group(1000, {"Key"}), Group(5500, {"Key"})}), 1, "without a row"},
        // At 2 s one road curve puts the row centre at -1.3: a note 4.5 to its left is off the
        // road.
        {"note off the road",
         File({Group(2000, {"None", "None", "None", "None", "None", "None", "Key"})}), 0,
         "no single car position"},
        // A note each side of the row: no car is wide enough for both.
        {"keys too far apart", File({Group(2000, {"Key", "Coin", "Coin", "Coin", "Key"})}), 0,
         "no single car position"},
        // 4.5 units across the road in 50 ms.
        {"too far too fast",
         File({Group(1000, {"Key", "None", "None", "None"}),
               Group(1050, {"Coin", "Coin", "Coin", "Key"})}),
         1, "cannot get"},
        // The moving note may be at either end of its slide when the car meets it.
        {"moving note then a far row",
         File({Group(1000, {"Move"}), Group(1150, {"Key", "None", "None"})}), 1, "cannot get"},
        {"wall of traps", File({Group(2000, {"Trap", "Trap", "Trap", "Trap", "Trap", "Trap"})}), 0,
         "no single car position"},
    };
    for (const BadChart& c : cases) {
        ChartReport report = CheckChartText(c.text);
        ASSERT_FALSE(report.Ok()) << c.name;
        const ChartIssue& issue = report.errors.front();
        EXPECT_EQ(issue.group, c.group) << c.name << ": " << issue.reason;
        EXPECT_NE(issue.reason.find(c.reason), std::string::npos) << c.name << ": " << issue.reason;
    }
}

TEST(ChartCheck, ReportsEveryCrowdedStretchAndStillSummarises) {
    std::string groups;
    for (int start : {1000, 4000})
        for (int i = 0; i < 9; ++i) {
            if (!groups.empty()) groups += ',';
            groups += Group(start + i * 100, {"Key", "Coin"});
        }
    ChartReport report = CheckChartText("{\"infoList\":[" + groups + "]}");
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_EQ(report.errors[0].group, 0);
    EXPECT_EQ(report.errors[1].group, 9);
    EXPECT_EQ(report.summary.groups, 18);  // a failing chart still has its figures
}

// The game's reader leaves broken groups out; the errors after them still name
// the groups as the file numbers them.
TEST(ChartCheck, BlamesGroupsByTheirPlaceInTheFilePastOnesTheGameLeavesOut) {
    ChartReport report = CheckChartText(
        File({Group(2000, {"Key"}), "[]", "{}", Group(1000, {"Key"}), Group(3000, {"Jump"})}));
    std::vector<std::pair<int, std::string>> blamed;
    for (const ChartIssue& issue : report.errors) blamed.push_back({issue.group, issue.reason});
    ASSERT_EQ(blamed.size(), 4u);
    EXPECT_EQ(blamed[0], (std::pair<int, std::string>{1, "empty group"}));
    EXPECT_EQ(blamed[1], (std::pair<int, std::string>{2, "a group must be a list of entries"}));
    EXPECT_EQ(blamed[2].first, 3);
    EXPECT_NE(blamed[2].second.find("unsorted"), std::string::npos);
    EXPECT_EQ(blamed[3], (std::pair<int, std::string>{4, "unknown key \"Jump\""}));
}

// A chart of `rows` rows 1.1 s apart from 1 s, each laid out by `row(i)`.
std::string Rows(int rows, const std::function<std::vector<const char*>(int)>& row) {
    std::string groups;
    for (int i = 0; i < rows; ++i) {
        if (i) groups += ',';
        groups += "[";
        bool first = true;
        for (const char* key : row(i)) {
            if (!first) groups += ',';
            groups += Entry(1000 + 1100 * i, key);
            first = false;
        }
        groups += "]";
    }
    return "{\"infoList\":[" + groups + "]}";
}

std::vector<const char*> Centre(int) {
    return {"Key"};
}
// Three units left and right in turn: the road curves bring at most one note to a centred car.
std::vector<const char*> Sides(int i) {
    if (i % 2) return {"Coin", "Coin", "Coin", "Coin", "Key"};
    return {"Key", "None", "None", "None", "None"};
}
// Sides, with a trap beside every left-hand note: it stands in the middle of the road.
std::vector<const char*> SidesAndTraps(int i) {
    if (i % 2) return Sides(i);
    return {"Key", "Trap", "None", "None", "None"};
}

TEST(ChartCheck, RefusesAChartACarThatNeverSteersCouldPlay) {
    struct Case {
        const char* name;
        std::vector<const char*> (*row)(int);
        const char* difficulty;
        const char* refusal;  // empty: the chart passes
    };
    const Case cases[] = {
        {"all in the centre", Centre, "easy", "never steers takes 100.0 %"},
        {"all in the centre, hard", Centre, "hard", "never steers takes 100.0 %"},
        {"both sides", Sides, "easy", ""},
        {"both sides, hard, nothing in the way", Sides, "hard", "0 trap rows before half"},
        {"both sides, traps in the middle", SidesAndTraps, "hard", ""},
        {"centre, no goals", Centre, "", "never steers"},
    };
    for (const Case& c : cases) {
        ChartReport report = CheckChartText(Rows(30, c.row), GoalsFor(c.difficulty));
        std::string errors;
        for (const ChartIssue& issue : report.errors) errors += FormatIssue(c.name, issue) + "\n";
        if (*c.refusal == 0) {
            EXPECT_TRUE(report.Ok()) << errors;
            EXPECT_LE(report.summary.idleShare, kIdleShareGoal) << c.name;
        } else {
            EXPECT_NE(errors.find(c.refusal), std::string::npos) << c.name << ": " << errors;
        }
    }
    // Without goals the figures are still there to read.
    ChartReport plain = CheckChartText(Rows(30, Centre));
    EXPECT_TRUE(plain.Ok());
    EXPECT_DOUBLE_EQ(plain.summary.idleShare, 1.0);
    EXPECT_GE(CheckChartText(Rows(30, SidesAndTraps)).summary.idleTrapRows, kIdleTrapRowsGoal);
}

// What the build checks of every chart it ships, read back from the files:
// valid, clearable, and no star for a car that never steers.
TEST(ShippedCharts, EachMeetsTheGoalsOfItsDifficulty) {
    const std::string assets = TEMPOLANE_BUILT_ASSETS;
    std::ifstream list(assets + "/Config/MusicList.json");
    nlohmann::json songs = nlohmann::json::parse(list, nullptr, false);
    ASSERT_TRUE(songs.is_array());
    ASSERT_GE(songs.size(), 8u);
    for (const auto& song : songs) {
        const std::string name = song.value("noteConfigUrl", "");
        const std::string difficulty = song.value("difficulty", "");
        std::ifstream in(assets + "/Music/Original/Config/" + name + ".json");
        std::stringstream text;
        text << in.rdbuf();
        ChartReport report = CheckChartText(text.str(), GoalsFor(difficulty));
        std::printf("%-18s %-5s idle %4.1f %%, %2d trap rows by half\n", name.c_str(),
                    difficulty.c_str(), 100 * report.summary.idleShare,
                    report.summary.idleTrapRows);
        for (const ChartIssue& issue : report.errors) ADD_FAILURE() << FormatIssue(name, issue);
        EXPECT_LE(report.summary.idleShare, kIdleShareGoal) << name;
        if (difficulty != "easy") {
            EXPECT_GE(report.summary.idleTrapRows, kIdleTrapRowsGoal) << name;
        }
    }
}

}  // namespace
}  // namespace tempolane::charting
