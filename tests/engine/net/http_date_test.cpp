#include "engine/net/http_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Runs the cases under a zone far from UTC, so a date read as local time would show.
class FarZone {
  public:
    FarZone() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    ~FarZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

TEST(HttpDateTest, ReadsEachFormAsUtcAndRefusesOtherText) {
    FarZone zone;
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    };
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
