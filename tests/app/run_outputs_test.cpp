// What a run writes besides its picture: the analytics log in every mode, the
// frame log and the screenshot. A file that cannot be written (a FIFO nobody
// reads, a full device) fails the run at once with a message, never hangs it
// and never reports success. The real binary runs as a child.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/autoplay.h"
#include "app/png_file.h"
#include "support/run_game.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunGame;

TEST(RunOutputs, TheAnalyticsLogRecordsTheLevelInEveryMode) {
    struct Case {
        const char* mode;
        std::string args;
        bool window;
    };
    const Case cases[] = {
        // A first start boots into the first level within a few seconds.
        {"plain headless", "--headless --frames 240", false},
        {"windowed screenshot", "--screenshot shot.png --at 0.2", true},
    };
    for (const Case& c : cases) {
        if (c.window && !tempolane::test::VirtualDisplay::Ensure()) continue;
        testsupport::TempDir dir;
        const std::filesystem::path log = dir.path() / "analytics.jsonl";
        std::string args = c.args;
        if (c.window) args.replace(args.find("shot.png"), 8, (dir.path() / "shot.png").string());
        ASSERT_EQ(RunGame(dir, args + " --analytics-log " + log.string()), 0)
            << c.mode << ": " << ReadFile(dir.path() / "run.log");
        EXPECT_NE(ReadFile(log).find(R"("game_action":"start")"), std::string::npos)
            << c.mode << ": the level's start is logged";
    }
}

// The latency setting is saved by every run that keeps the player's data; a
// headless autoplay run leaves them as they are, so it refuses the option.
TEST(RunOutputs, TheLatencySettingIsSavedOrRefusedNeverDroppedSilently) {
    testsupport::TempDir dir;
    EXPECT_EQ(RunGame(dir, "--headless --autoplay --song 1 --latency-ms 40"), 2);
    EXPECT_NE(ReadFile(dir.path() / "run.log").find("--latency-ms"), std::string::npos);
    ASSERT_EQ(RunGame(dir, "--headless --frames 1 --latency-ms 40"), 0)
        << ReadFile(dir.path() / "run.log");
    EXPECT_NE(ReadFile(dir.path() / "data" / "prefs.json").find(R"(\"latencyMs\":40)"),
              std::string::npos)
        << ReadFile(dir.path() / "data" / "prefs.json");
}

TEST(RunOutputs, AutoplayWritesTheAnalyticsLog) {
    testsupport::TempDir dir;
    tempolane::Options options;
    options.headless = true;
    options.autoplay = tempolane::AutoplayMode::Careful;
    options.song = 1;
    options.fps = 30;
    options.analyticsLog = dir.path() / "analytics.jsonl";
    tempolane::AutoplayRun run = tempolane::RunAutoplay(options, TEMPOLANE_BUILT_ASSETS, 0);
    ASSERT_EQ(run.error, "");
    const std::string log = ReadFile(options.analyticsLog);
    EXPECT_NE(log.find(R"("game_action":"start")"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("game_action":"win")"), std::string::npos) << log;
}

TEST(RunOutputs, APngGoesOnlyWhereItCanBeWrittenWhole) {
    testsupport::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<uint8_t> rgba(4 * 3 * 2, 128);
    struct Case {
        std::filesystem::path file;
        bool ok;
    };
    const Case cases[] = {
        {dir.path() / "new.png", true},
        {fifo, false},         // refused at once, not waited on
        {"/dev/full", false},  // every byte fails
        {dir.path(), false},   // a folder
        {dir.path() / "no-such-folder" / "x.png", false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(tempolane::WritePng(c.file, rgba, 3, 2, reason), c.ok) << c.file;
        EXPECT_EQ(reason.empty(), c.ok) << c.file << ": " << reason;
    }
    EXPECT_GT(std::filesystem::file_size(dir.path() / "new.png"), 8u);
}

TEST(RunOutputs, AFrameLogOrScreenshotThatCannotBeWrittenFailsTheRun) {
    if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "Xvfb is not available";
    testsupport::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string shot = (dir.path() / "shot.png").string();
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"--screenshot " + shot + " --fps-log " + fifo.string(), "the frame log"},
        {"--screenshot " + shot + " --fps-log /dev/full", "the frame log"},
        {"--screenshot /dev/full", "the screenshot"},
        {"--screenshot " + fifo.string(), "the screenshot"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunGame(dir, c.args + " --at 0.2"), 3) << c.args;
        EXPECT_NE(ReadFile(dir.path() / "run.log").find(c.says), std::string::npos)
            << c.args << ": " << ReadFile(dir.path() / "run.log");
    }
}

}  // namespace
