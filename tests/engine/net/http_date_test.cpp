/*
 * Checks that ParseHttpDate reads the three HTTP date forms as UTC seconds and gives an empty
 * optional for other text.
 */
#include "engine/net/http_date.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/time_zone.h"

namespace {

TEST(HttpDateTest, ReadsEachFormAsUtcAndRefusesOtherText) {
    // Far from UTC, so a date read as local time would be off by hours.
    testsupport::ScopedTimeZone zone("Asia/Shanghai");
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    };
    // The 1994 rows name one instant in three forms, so the two-digit year 94 must mean 1994. The
    // epoch row tells a valid 0 from no value.
    const Case cases[] = {
        {"Mon, 10 Jul 2023 00:00:00 GMT", 1688947200},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"Mon, 10 Jul 2023 00:00:00 GMT trailing", std::nullopt},
        {"Mon, 32 Jul 2023 00:00:00 GMT", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ParseHttpDate(c.text), c.seconds) << c.text;
}

}  // namespace
