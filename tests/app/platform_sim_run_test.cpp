// The game run inside the simulated host activity: its calls reach the
// simulated library, and a description that cannot be read leaves the
// desktop fallbacks. The real binary runs as a child.

#include <gtest/gtest.h>
#include <string>

#include "support/run_game.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunGame;

TEST(PlatformSimRun, TheGameTalksToTheSimulatedLibraryOrRunsWithoutOne) {
    testsupport::TempDir dir;
    const std::filesystem::path example = std::filesystem::path(TEMPOLANE_ASSETS) / ".." / "docs" /
                                          "platform-sim.json";
    const std::filesystem::path broken = dir.Write("broken.json", "{\"video\": ");
    struct Case {
        std::filesystem::path file;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {example,
         {"AndroidSdk created", R"(platform-sim: ShowBanner("1"))",
          R"(platform-sim: reportAnalytics("{\"eventName\":\"Game\")"}},
        {broken, {"runs without a host activity", "no platform bridge in this build"}},
    };
    for (const Case& c : cases) {
        // Long enough for start-up to reach the first level, where the banner shows.
        ASSERT_EQ(RunGame(dir, "--headless --frames 600 --platform-sim " + c.file.string()), 0)
            << ReadFile(dir.path() / "run.log");
        const std::string text = ReadFile(dir.path() / "run.log");
        for (const std::string& line : c.logged)
            EXPECT_NE(text.find(line), std::string::npos) << c.file << ": " << line;
    }
}

}  // namespace
