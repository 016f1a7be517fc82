/*
 * Adds numbers of several widths and checks which are kept, narrowed to int32_t or float, and
 * which are dropped with a warning.
 */
#include "platform/kv_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log/log.h"

using tempolane::KVItems;
using tempolane::KVValue;

TEST(KVItemsTest, NumbersThatDoNotFitThePlatformsWidthAreLeftOutNotWrapped) {
    engine::LogCapture log;
    KVItems items;
    items.Add("big", 3000000000LL)
        .Add("huge", uint64_t{1} << 40)
        .Add("low", -2147483649LL)
        .Add("far", 1e40)
        .Add("nan", std::nan(""))
        .Add("ok", int64_t{-5})
        .Add("max", 2147483647LL)
        .Add("ratio", 0.5);
    // ok, max and ratio stay. low is one below the smallest int32_t, -2147483648, while max is
    // exactly the largest, so both edges of the range are covered.
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(items.Get("big"), nullptr);
    EXPECT_EQ(items.Get("far"), nullptr);
    ASSERT_TRUE(items.Get("ok"));
    EXPECT_EQ(*items.Get("ok"), KVValue(int32_t{-5}));
    EXPECT_EQ(*items.Get("max"), KVValue(int32_t{2147483647}));
    EXPECT_EQ(*items.Get("ratio"), KVValue(0.5f));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 5u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"big\""));
}
