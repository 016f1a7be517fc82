/*
 * Checks writing maps with int keys as JSON objects and reading them back, and that unusable text
 * is refused with a warning naming its source.
 */
#include "engine/json/json.h"

#include <gtest/gtest.h>

#include "engine/json/fields.h"
#include "engine/log/log.h"

using namespace engine;

TEST(JsonTest, IntKeyedMapsAreObjectsWithDecimalNamesInInsertionOrder) {
    // std::map sorts its keys, so "1" is written before "4"; the outer object keeps the order of
    // the assignments.
    std::map<int, bool> unlocked{{4, true}, {1, true}};
    Json data = Json::object();
    data["unlockMusicDic"] = IntMapToJson(unlocked);
    data["coin"] = 0;
    data["boxProgress"] = 0.5;
    EXPECT_EQ(ToCompact(data),
              R"({"unlockMusicDic":{"1":true,"4":true},"coin":0,"boxProgress":0.5})");

    auto back = ReadIdMap<bool>(ParseJson(ToCompact(data), "test")->at("unlockMusicDic"), "test");
    EXPECT_EQ(back.entries, unlocked);
}

TEST(JsonTest, BadTextIsRefusedWithAWarning) {
    LogCapture log;
    EXPECT_FALSE(ParseJson("{not json", "MusicList.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "MusicList.json: not valid JSON"));
    // This is valid JSON, but an array where an object is required.
    EXPECT_FALSE(ParseJsonObject("[1,2]", "save"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "save: expected a JSON object"));
    EXPECT_TRUE(ParseJsonObject("{}", "save"));
}
