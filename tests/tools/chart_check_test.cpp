// The chart checker: a summary for a good chart, and for each kind of bad
// chart the group it blames and why.

#include "content/chart_check.h"

#include <gtest/gtest.h>

#include <string>

namespace tempolane::content {
namespace {

std::string Entry(int time, const std::string& key) {
    return "{\"time\":" + std::to_string(time) + ",\"pressKey\":\"" + key + "\"}";
}
std::string Group(int time, std::initializer_list<const char*> keys) {
    std::string out = "[";
    for (const char* k : keys) out += (out.size() > 1 ? "," : "") + Entry(time, k);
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
              Group(3000, {"Key", "Trap"}), Group(4000, {"Key", "None"})}));
    ASSERT_TRUE(report.Ok()) << FormatIssue("chart", report.errors.front());
    EXPECT_EQ(report.summary.groups, 5);
    EXPECT_EQ(report.summary.entriesByKind.at("Key"), 4);
    EXPECT_EQ(report.summary.entriesByKind.at("None"), 1);
    EXPECT_DOUBLE_EQ(report.summary.lengthSeconds, 4.0);
    EXPECT_DOUBLE_EQ(report.summary.peakPerSecond, 3.0);  // 1000..1999 ms: Key, Key, Coin
}

struct BadChart {
    const char* name;
    std::string text;
    int group;           // blamed group, -1 for the file
    const char* reason;  // part of the reason
};

std::string Crowded() {
    std::string groups;
    for (int i = 0; i < 9; ++i) groups += (i ? "," : "") + Group(1000 + i * 100, {"Key", "Coin"});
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
        // At 2 s one road curve puts the row centre at -1.3: a note 3 to its left is off the road.
        {"note off the road", File({Group(2000, {"None", "None", "None", "None", "Key"})}), 0,
         "within the car's range"},
        // 4.5 units across the road in 50 ms.
        {"too far too fast",
         File({Group(1000, {"Key", "None", "None", "None"}),
               Group(1050, {"Coin", "Coin", "Coin", "Key"})}),
         1, "reached in time"},
        {"wall of traps", File({Group(2000, {"Trap", "Trap", "Trap", "Trap", "Trap", "Trap"})}), 0,
         "cannot be avoided"},
    };
    for (const BadChart& c : cases) {
        ChartReport report = CheckChartText(c.text);
        ASSERT_FALSE(report.Ok()) << c.name;
        const ChartIssue& issue = report.errors.front();
        EXPECT_EQ(issue.group, c.group) << c.name << ": " << issue.reason;
        EXPECT_NE(issue.reason.find(c.reason), std::string::npos) << c.name << ": " << issue.reason;
    }
}

}  // namespace
}  // namespace tempolane::content
