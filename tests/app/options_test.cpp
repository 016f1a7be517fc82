/*
 * Calls ParseOptions in process with argument lists and compares the options and the error string
 * it returns. An empty error stands for success, so the tests check it before they rely on a
 * parsed value. On refusal the whole message is compared, which makes its wording and the echoed
 * option name and value part of the contract. Most tests are tables of cases run through one loop.
 */
#include "app/options.h"

#include <gtest/gtest.h>

using tempolane::ParseOptions;

// Mixes the two spellings, a value as the next argument and a value after an equals sign, in one
// call, so each has to leave the following arguments in step.
TEST(OptionsTest, KnownOptionsParseAndBadOnesAreNamed) {
    auto ok = ParseOptions(
        {"--headless", "--frames", "30", "--assets=/tmp/a", "--seed", "7", "--latency-ms=-40"});
    ASSERT_EQ(ok.error, "");
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.frames, 30u);
    EXPECT_EQ(ok.options.assetsDir, "/tmp/a");
    EXPECT_EQ(ok.options.seed, 7u);
    // The text after the equals sign keeps its own leading dash, so a negative latency is a value
    // and not another option.
    EXPECT_EQ(ok.options.latencyMs, -40);

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // An option that takes a value consumes the next argument even when it starts with a dash:
    // "--frames", "-1" reports a bad value, not an unknown option.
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

// A plain substring search of the help text. The list is kept by hand, so a new option is covered
// once its name is added here.
TEST(OptionsTest, HelpListsEveryOption) {
    std::string help = tempolane::HelpText();
    for (const char* name :
         {"--help", "--version", "--headless", "--frames", "--assets", "--data-dir", "--seed",
          "--analytics-log", "--song", "--car", "--screenshot", "--at", "--fps-log", "--window"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(OptionsTest, RunAndCaptureOptionsParseAndRefuseBadValues) {
    auto ok = ParseOptions({"--screenshot", "/tmp/s.png", "--at=12.5", "--fps-log", "/tmp/f.log",
                            "--song", "3", "--car=2", "--window", "1920x1080"});
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.screenshot, "/tmp/s.png");
    EXPECT_DOUBLE_EQ(ok.options.at, 12.5);
    EXPECT_EQ(ok.options.fpsLog, "/tmp/f.log");
    EXPECT_EQ(ok.options.song, 3u);
    EXPECT_EQ(ok.options.car, 2u);
    EXPECT_FALSE(ok.options.allSongs);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ok.options.window, (tempolane::WindowSize{1920, 1080}));

    auto defaults = ParseOptions({});
    EXPECT_EQ(defaults.options.song, 0u) << "no --song plays the first song of the order";
    EXPECT_TRUE(defaults.options.screenshot.empty());
    EXPECT_FALSE(defaults.options.window) << "no --window keeps the default portrait window";
    EXPECT_TRUE(ParseOptions({"--autoplay", "--song", "all"}).options.allSongs);

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // NaN compares false with any number, so a bare "less than zero" check would let it pass. An
    // empty value after the equals sign is a bad value and its message ends in a space, while an
    // absent one gets the "needs a value" message.
    const Case bad[] = {
        {{"--song", "0"}, "bad value for --song: 0"},
        {{"--song", "every"}, "bad value for --song: every"},
        {{"--at", "-1"}, "bad value for --at: -1"},
        {{"--at", "nan"}, "bad value for --at: nan"},
        {{"--at", "5s"}, "bad value for --at: 5s"},
        {{"--screenshot="}, "bad value for --screenshot: "},
        {{"--fps-log"}, "--fps-log needs a value (FILE)"},
        {{"--window", "1920"}, "bad value for --window: 1920"},
        {{"--window", "1920x"}, "bad value for --window: 1920x"},
        {{"--window", "0x600"}, "bad value for --window: 0x600"},
        {{"--window", "800x-600"}, "bad value for --window: 800x-600"},
        {{"--window", "99999x600"}, "bad value for --window: 99999x600"},
    };
    for (const auto& c : bad) EXPECT_EQ(ParseOptions(c.args).error, c.error);
}

TEST(OptionsTest, FrameRatesAndIdsOutsideTheirRangeAreRefusedNotWrapped) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // 4294967296 is 2^32 and would become 0 in 32 bits; 2^64 - 1 would become 4294967295. Song ids
    // stop at 2147483647, the largest signed 32-bit value.
    const Case cases[] = {
        {{"--fps", "1"}, true},
        {{"--fps", "1000"}, true},
        {{"--fps", "0"}, false},
        {{"--fps", "1001"}, false},
        {{"--fps", "4294967296"}, false},
        {{"--fps", "18446744073709551615"}, false},
        {{"--song", "2147483647"}, true},
        {{"--song", "2147483648"}, false},
        {{"--song", "4294967297"}, false},  // would wrap to song 1
        {{"--car", "4294967296"}, false},
        {{"--car", "0"}, false},
    };
    // The loop reads args[0] and args[1], so each row must hold an option and its value as two
    // strings.
    for (const auto& c : cases) {
        auto parsed = ParseOptions(c.args);
        EXPECT_EQ(parsed.error.empty(), c.ok) << c.args[0] << " " << c.args[1];
        if (!c.ok) {
            EXPECT_EQ(parsed.error, "bad value for " + c.args[0] + ": " + c.args[1]);
        }
    }
    EXPECT_EQ(ParseOptions({"--fps", "1000"}).options.fps, 1000u);
}

TEST(OptionsTest, AutoplayNamesHowTheFingerDrives) {
    using tempolane::AutoplayMode;
    const std::pair<const char*, AutoplayMode> modes[] = {
        {"--autoplay", AutoplayMode::Careful},
        {"--autoplay=reckless", AutoplayMode::Reckless},
        {"--autoplay=idle", AutoplayMode::Idle},
    };
    // A bare "--autoplay" selects Careful; the other modes are reached through the equals sign.
    for (const auto& [arg, mode] : modes) {
        auto parsed = ParseOptions({arg});
        ASSERT_EQ(parsed.error, "") << arg;
        EXPECT_EQ(parsed.options.autoplay, mode) << arg;
    }
    EXPECT_EQ(ParseOptions({"--autoplay=lazy"}).error, "bad value for --autoplay: lazy");
}

TEST(OptionsTest, AntiAliasingIsNamedAndNoMsaaNeverMultisamples) {
    using engine::AntiAliasing;
    struct Case {
        std::vector<std::string> args;
        AntiAliasing expected;
    };
    // The rows with "--no-msaa" show that it replaces multisampling with the edge filter but does
    // not switch filtering back on: "msaa" ends as EdgeFilter, "off" stays Off.
    const Case cases[] = {
        {{}, AntiAliasing::EdgeFilter},
        {{"--anti-aliasing", "msaa"}, AntiAliasing::Multisampling},
        {{"--anti-aliasing=off"}, AntiAliasing::Off},
        {{"--anti-aliasing", "fxaa"}, AntiAliasing::EdgeFilter},
        {{"--anti-aliasing", "msaa", "--no-msaa"}, AntiAliasing::EdgeFilter},
        {{"--anti-aliasing", "off", "--no-msaa"}, AntiAliasing::Off},
    };
    for (const auto& c : cases) {
        auto parsed = ParseOptions(c.args);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.antiAliasing, c.expected) << testing::PrintToString(c.args);
    }
    EXPECT_EQ(ParseOptions({"--anti-aliasing", "4x"}).error, "bad value for --anti-aliasing: 4x");
}
