/*
 * Checks the tables that map game values to analytics numbers, and the JSON lines log that
 * BrisolSdk writes when no platform bridge takes the events. The log tests set a path with
 * SetAnalyticsLog, send events through the SDK instance and read the file back line by line. The
 * path can be set, cleared and set again during a run, and later events follow the current
 * setting. A path that cannot be used costs one warning and the events, but does not stop the
 * caller.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "platform_fixture.h"

using namespace tempolane;

namespace {

// A file that does not exist gives an empty list, the same as an empty file. Binary mode leaves
// the bytes as written, so a stray carriage return would show up in the comparison.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AnalyticsTableTest, ValuesMapAsTheTableSays) {
    // Matching is exact and unknown text counts as easy: "Hard" with a capital gives 1, not 2.
    const std::pair<const char*, int32_t> modes[] = {{"easy", 1}, {"hard", 2}, {"crazy", 3},
                                                     {"Hard", 1}, {"", 1},     {"normal", 1}};
    for (auto [difficulty, mode] : modes)
        EXPECT_EQ(analytics::LevelMode(difficulty), mode) << difficulty;

    // Ids outside the three known ones give 0.
    const std::pair<const char*, int32_t> boxes[] = {
        {"iap.coin1", 1}, {"iap.coin2", 2}, {"iap.coin3", 3}, {"iap.coin4", 0}, {"4", 0}};
    for (auto [product, box] : boxes) EXPECT_EQ(analytics::BuyBoxId(product), box) << product;

    const std::pair<const char*, EventLevel> levels[] = {{"start", EventLevel::Level_6},
                                                         {"tap", EventLevel::Level_0},
                                                         {"win", EventLevel::Level_6},
                                                         {"fail", EventLevel::Level_6},
                                                         {"back", EventLevel::Level_0}};
    for (auto [action, level] : levels) EXPECT_EQ(analytics::GameLevel(action), level) << action;
}

class AnalyticsLogTest : public platformtest::PlatformTest {
  protected:
    // The folder belongs to the base class and is therefore ready before this member is
    // initialised.
    std::filesystem::path file_ = data_.path() / "analytics.jsonl";
};

TEST_F(AnalyticsLogTest, WritesOneExactJsonLinePerEventAndUserPropertySet) {
    BrisolSdk::SetAnalyticsLog(file_);
    BrisolSdk& sdk = BrisolSdk::Instance();
    using namespace analytics;

    sdk.DoEventMultiple(kFirstFrame, FirstFrameItems(), kMilestoneLevel);
    sdk.DoEventMultiple(kGame, GameEndItems(LevelMode("hard"), 7, "Racer", 93, kActionWin),
                        GameLevel(kActionWin));
    sdk.DoEventMultiple(kUi, UiItems(kMainPanel, kSongTabActions[2]), kClickLevel);
    sdk.DoEventMultiple(kUnlock, UnlockSongItems("星空"), kClickLevel);
    // The argument is not logged as it stands: 5 comes out as 2.
    sdk.DoEventMultiple(kShop, ShopSongItems(5), kClickLevel);
    sdk.DoEventMultiple("Empty", KVItems(), EventLevel::Level_0);
    // The float must print as 0.1. Widened to a double without care it would appear as
    // 0.10000000149011612.
    sdk.DotEvent(kLoad, kTime, 0.1f, kMilestoneLevel);
    // The flat list is read as key and value pairs. The second "a" replaces the value 1 with 2 but
    // keeps the first position, and the last key has no value and is dropped.
    sdk.DoEventMultipleWithLevel("Flat", EventLevel::Level_10,
                                 {"a", 1, "b", 0.5, "a", int64_t{2}, "dangling"});
    sdk.SetUserProperty(KVItems().Add("isguide", 1).Add("song_sort", "3,1").Add("ratio", 0.5f));
    // An empty property set writes no line, unlike the event without items above, so ten calls
    // give nine lines.
    sdk.SetUserProperty(KVItems());

    // Read while the log is still open: every line is already flushed.
    EXPECT_EQ(
        ReadLines(file_),
        (std::vector<std::string>{
            R"({"eventName":"FirstFrame","data":{"frame":1},"level":6})",
            R"({"eventName":"Game","data":{"level_mode":2,"level_id":7,"car_name":"Racer","end_time":93,"game_action":"win"},"level":6})",
            R"({"eventName":"UI","data":{"scene":"mainPanel","ui_action":"click_favorite"},"level":0})",
            R"({"eventName":"Unlock","data":{"song_name":"\u661f\u7a7a"},"level":0})",
            R"({"eventName":"Shop","data":{"song_name":2},"level":0})",
            R"({"eventName":"Empty","data":{},"level":0})",
            R"({"eventName":"Load","data":{"time":0.1},"level":6})",
            R"({"eventName":"Flat","data":{"a":2,"b":0.5},"level":10})",
            R"({"eventName":"user_properties","data":{"isguide":1,"song_sort":"3,1","ratio":0.5},"level":0})",
        }));
}

TEST_F(AnalyticsLogTest, AppendsAcrossRunsAndStopsWhenCleared) {
    BrisolSdk::SetAnalyticsLog(file_);
    BrisolSdk::Instance().DoEventMultiple("One", KVItems(), EventLevel::Level_0);
    // The path is set again after the restart, and opening the existing file must keep the line
    // from the first run.
    Restart();
    BrisolSdk::SetAnalyticsLog(file_);
    BrisolSdk& sdk = BrisolSdk::Instance();
    sdk.DoEventMultiple("Two", KVItems(), EventLevel::Level_0);
    BrisolSdk::SetAnalyticsLog({});
    sdk.DoEventMultiple("Three", KVItems(), EventLevel::Level_0);
    // Properties are switched off before the log is turned on again, so only the switch can
    // explain why the last call leaves no line.
    BrisolSdk::SetUserPropertyIsEnable(false);
    BrisolSdk::SetAnalyticsLog(file_);
    sdk.SetUserProperty(KVItems().Add("isguide", 0));

    auto lines = ReadLines(file_);
    // Of the four calls only "One" and "Two" reach the file: "Three" met a cleared path and the
    // property set a closed switch.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"One\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"Two\""), std::string::npos);
}

TEST_F(AnalyticsLogTest, AFileThatCannotBeOpenedWarnsOnceAndDropsEvents) {
    engine::LogCapture log;
    // A plain file where the log's folder should be: no folder can be made there.
    std::ofstream(data_.path() / "not-a-folder") << "x";
    BrisolSdk::SetAnalyticsLog(data_.path() / "not-a-folder" / "analytics.jsonl");
    BrisolSdk& sdk = BrisolSdk::Instance();
    for (int i = 0; i < 3; ++i)
        sdk.DoEventMultiple("Game", KVItems().Add("i", i), EventLevel::Level_0);
    // Three events give one warning, so a bad path does not fill the log with a message for each
    // event.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not-a-folder"));
}

// A FIFO without a reader would block the start; a device is no log either.
TEST_F(AnalyticsLogTest, AFifoOrADeviceIsRefusedWithoutWaiting) {
    const std::filesystem::path fifo = data_.path() / "analytics.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The null device would accept every write and lose it silently, so it is refused by file type
    // and not by a failed open.
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(path.string());
        // A new capture for each path makes the count of one apply to that path alone.
        engine::LogCapture log;
        BrisolSdk::SetAnalyticsLog(path);
        BrisolSdk::Instance().DoEventMultiple("Game", KVItems().Add("i", 1), EventLevel::Level_0);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a regular file"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, path.string()));
    }
}

TEST_F(AnalyticsLogTest, WithABridgeEventsGoToItAndNotToTheLog) {
    // The fake class is registered before the SDK instance is fetched and stays registered until
    // the end of the test.
    platformtest::ScopedBridgeClass bridge(
        BrisolSdk::GOOGLE_SDK_CLASS_NAME, [](bool on) -> std::unique_ptr<BridgeObject> {
            return std::make_unique<platformtest::FakeBridge>(on);
        });
    BrisolSdk::SetAnalyticsLog(file_);
    BrisolSdk& sdk = BrisolSdk::Instance();
    sdk.DoEventMultiple("Game", KVItems().Add("frame", 1), EventLevel::Level_6);
    sdk.SetUserProperty(KVItems().Add("isguide", 1));
    auto* fake = dynamic_cast<platformtest::FakeBridge*>(sdk.goolgeSdk());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->events.size(), 1u);
    EXPECT_EQ(fake->userProperties.size(), 1u);
    // A log path is set, so an empty result shows that the bridge replaces the log rather than
    // adding to it.
    EXPECT_TRUE(ReadLines(file_).empty());
}

}  // namespace
