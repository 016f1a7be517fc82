// The game run inside the simulated host activity: its calls reach the
// simulated library, and a description that cannot be read leaves the
// desktop fallbacks. The real binary runs as a child.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

using testsupport::ReadFile;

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
        const std::filesystem::path log = dir.path() / "run.log";
        const std::string command = "timeout 120 " TEMPOLANE_BINARY " --data-dir " +
                                    (dir.path() / "data").string() +
                                    " --headless --frames 30 --platform-sim " + c.file.string() +
                                    " > " + log.string() + " 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(log);
        const std::string text = ReadFile(log);
        for (const std::string& line : c.logged)
            EXPECT_NE(text.find(line), std::string::npos) << c.file << ": " << line;
    }
}

}  // namespace
