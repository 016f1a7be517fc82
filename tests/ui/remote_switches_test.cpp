// The remote configuration's switches: good values reach the shared record,
// a bad one keeps its default with a warning while the others still apply,
// and what counts as no configuration sends no user properties.

#include "ui/boot/remote_switches.h"

#include <gtest/gtest.h>

#include "core/global.h"
#include "engine/log/log.h"

namespace {

using tempolane::Global;
using tempolane::KVValue;

// Songs 1 to 8 have charts, as shipped.
bool Shipped(int id) {
    return id >= 1 && id <= 8;
}

TEST(RemoteSwitches, GoodValuesApplyAndABadOneKeepsOnlyItsOwnDefault) {
    struct Case {
        const char* json;
        std::vector<int> songSort;
        int interType, nextPosition, isGuide;
        bool properties;     // user properties are sent
        const char* sent;    // their "song_sort" text
        bool warns;
    };
    const std::vector<int> defaults = Global().songSort;
    const Case cases[] = {
        {"", defaults, 1, 1, 0, false, "", false},
        {"{}", defaults, 1, 1, 0, false, "", false},
        {R"({"inter_type":"2"})", defaults, 2, 1, 0, true, "", false},
        {R"({"song_sort":"3,1,2","next_position":4,"isGuide":"1"})", {3, 1, 2}, 1, 4, 1, true,
         "3,1,2", false},
        // Bad values cost their own key only.
        {R"({"inter_type":"2.5","next_position":"3"})", defaults, 1, 3, 0, true, "", true},
        {R"({"inter_type":"x","isGuide":true})", defaults, 1, 1, 0, true, "", true},
        {R"({"song_sort":"","inter_type":3})", defaults, 3, 1, 0, true, "", true},
        {R"({"song_sort":"3,,2"})", defaults, 1, 1, 0, true, "3,,2", true},
        {R"({"song_sort":"40,41"})", defaults, 1, 1, 0, true, "40,41", true},
        {R"({"next_position":"99999999999"})", defaults, 1, 1, 0, true, "", true},
        // Not a configuration at all.
        {R"([1,2,3])", defaults, 1, 1, 0, false, "", true},
        {R"({"song_sort": )", defaults, 1, 1, 0, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Global global;
        engine::LogCapture log;
        auto applied = tempolane::ApplyRemoteConfig(c.json, global, Shipped);
        EXPECT_EQ(global.songSort, c.songSort);
        EXPECT_EQ(global.interType, c.interType);
        EXPECT_EQ(global.nextPosition, c.nextPosition);
        EXPECT_EQ(global.isGuide, c.isGuide);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) > 0, c.warns);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, std::string("Remote Config:") + c.json));
        ASSERT_EQ(applied.userProperties.has_value(), c.properties);
        if (!c.properties) continue;
        const auto& sent = *applied.userProperties;
        const std::vector<std::string> order{"isguide", "inter_type", "next_position", "song_sort"};
        ASSERT_EQ(sent.size(), order.size());
        size_t i = 0;
        for (const auto& [key, value] : sent) EXPECT_EQ(key, order[i++]);
        EXPECT_EQ(*sent.Get("inter_type"), KVValue(int32_t{c.interType}));
        EXPECT_EQ(*sent.Get("song_sort"), KVValue(std::string(c.sent)));
    }
}

}  // namespace
