#include "app/options.h"

#include <gtest/gtest.h>

using tempolane::ParseOptions;

TEST(OptionsTest, KnownOptionsParseAndBadOnesAreNamed) {
    auto ok = ParseOptions(
        {"--headless", "--frames", "30", "--assets=/tmp/a", "--seed", "7", "--latency-ms=-40"});
    ASSERT_EQ(ok.error, "");
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.frames, 30u);
    EXPECT_EQ(ok.options.assetsDir, "/tmp/a");
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_EQ(ok.options.latencyMs, -40);

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case bad[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--frames"}, "--frames needs a value (N)"},
        {{"--frames", "ten"}, "bad value for --frames: ten"},
        {{"--frames", "-1"}, "bad value for --frames: -1"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--latency-ms", "2000"}, "bad value for --latency-ms: 2000"},
    };
    for (const auto& c : bad) EXPECT_EQ(ParseOptions(c.args).error, c.error);
}

TEST(OptionsTest, HelpListsEveryOption) {
    std::string help = tempolane::HelpText();
    for (const char* name : {"--help", "--version", "--headless", "--frames", "--assets",
                             "--data-dir", "--seed", "--analytics-log"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}
