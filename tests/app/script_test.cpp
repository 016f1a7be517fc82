// --script drives the game headless through the player's own paths: every
// step passing exits 0, the first failing one exits 4 naming its line, and a
// script that cannot be read is refused before the game starts.

#include <gtest/gtest.h>

#include "app/script_runner.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace {

// What one run of the game leaves behind: its exit code and the whole text of run.log. RunScript
// fills both, so -1 is seen only in an Outcome nobody ran.
struct Outcome {
    int code = -1;
    std::string output;
};

// A player who has finished the guide before, in the first song.
void SaveReturningPlayer(const testsupport::TempDir& dir) {
    // The save is JSON whose "data" value is itself JSON held as text, which is why the inner
    // quotes stay escaped inside the raw string. It must be written before RunScript starts the
    // game; with an empty folder the game takes the first-run path into the guide instead.
    dir.Write("data/prefs.json", R"({"data":"{\"guideId\":1,\"unlockMusicDic\":{\"1\":true}}"})");
}

// Writes the steps as steps.txt in the test's folder, runs the game headless on that file, then
// reads the log once the run is over. The file name matters to the tests: failing steps are
// reported as "steps.txt:3: ...".
Outcome RunScript(const testsupport::TempDir& dir, const std::string& script) {
    const std::filesystem::path file = dir.Write("steps.txt", script);
    const int code = testsupport::RunGame(dir, "--headless --script " + file.string());
    return {code, testsupport::ReadFile(dir.path() / "run.log")};
}

TEST(Script, ReadsEveryStepAndRefusesWhatItCannotReadNamingTheLine) {
    auto parsed = tempolane::ParseScript(
        "# a first run\nwait 2.5\nexpect GameView   # the level\n\nkey Space\ntap "
        "ViewNode/PauseBtn\nscreenshot shot.png\nquit\n");
    ASSERT_EQ(parsed.error, "");
    // Stops the test here if the count is off, as the checks below index into the list.
    ASSERT_EQ(parsed.steps.size(), 6u);
    EXPECT_EQ(parsed.steps[0].seconds, 2.5);
    EXPECT_EQ(parsed.steps[1].argument, "GameView");
    EXPECT_EQ(parsed.steps[1].line, 3);
    EXPECT_EQ(parsed.steps[2].argument, "space");
    EXPECT_EQ(parsed.steps[3].argument, "ViewNode/PauseBtn");
    const std::pair<const char*, const char*> bad[] = {
        {"wait 1\njump 3\n", "line 2: no step is called \"jump\""},
        {"wait -1\n", "line 1: wait takes seconds"},
        {"wait soon\n", "line 1: wait takes seconds"},
        {"key hyperspace\n", "line 1: no key is called \"hyperspace\""},
        {"\n\nexpect\n", "line 3: this step needs an argument"},
        {"quit now\n", "line 1: quit takes nothing"},
    };
    for (auto [text, error] : bad) {
        SCOPED_TRACE(text);
        auto refused = tempolane::ParseScript(text);
        // rfind from position 0 only matches at the very start, so the message may go on after the
        // expected words but may not put anything before them.
        EXPECT_EQ(refused.error.rfind(error, 0), 0u) << refused.error;
        // One bad line refuses the whole script: "wait 1" before "jump 3" is well formed, yet no
        // step is handed out.
        EXPECT_TRUE(refused.steps.empty());
    }
}

TEST(Script, AFirstRunPlaysItsLevelPausesAndContinuesWithTheKeys) {
    testsupport::TempDir dir;
    // No save is written first, so the game goes straight to the level with its guide. The first
    // Escape must open SetUpView and the second must close it again.
    const Outcome run = RunScript(dir,
                                  "wait 2.5\n"
                                  "expect GameView\n"
                                  "key space\n"
                                  "wait 2\n"
                                  "key escape\n"
                                  "wait 0.5\n"
                                  "expect SetUpView\n"
                                  "key escape\n"
                                  "wait 1\n"
                                  "expect GameView\n"
                                  "quit\n");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("进入新手引导"), std::string::npos);
    const size_t paused = run.output.find("Pause music");
    ASSERT_NE(paused, std::string::npos) << "Esc paused the level";
    // The search starts where the pause was found, so only a resume logged after the pause counts.
    EXPECT_NE(run.output.find("Resume music", paused), std::string::npos) << "and Esc went on";
    EXPECT_NE(run.output.find("every step passed"), std::string::npos);
}

// The first level played to its end, the car never steered, lands on the
// result screen rather than back home.
TEST(Script, AFinishedLevelOpensTheResultScreen) {
    testsupport::TempDir dir;
    // The one long wait has to outlast the whole level; if the level grew past it, the expect step
    // would fail and the run would exit 4.
    const Outcome run = RunScript(dir,
                                  "wait 2.5\n"
                                  "key space\n"
                                  "wait 125\n"
                                  "expect GameOverView\n"
                                  "quit\n");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("GameManager: level won"), std::string::npos) << run.output;
}

// A returning player starts a level from the home screen, pauses, continues,
// restarts and goes home with the HUD's and the pause face's buttons.
TEST(Script, ALevelFromHomePausesContinuesRestartsAndGoesHome) {
    testsupport::TempDir dir;
    SaveReturningPlayer(dir);
    // Three pauses, each left by another button: Continue, Restart and Home. After the restart
    // Space is pressed again, just as after the first start.
    const Outcome run = RunScript(dir,
                                  "wait 2.5\n"
                                  "expect BottomView\n"
                                  "expect HomeView\n"
                                  "tap Btn_Play\n"
                                  "wait 2\n"
                                  "expect GameView\n"
                                  "key space\n"
                                  "wait 2\n"
                                  "tap PauseBtn\n"
                                  "wait 0.5\n"
                                  "expect SetUpView\n"
                                  "tap Btn_Continue\n"
                                  "wait 1\n"
                                  "tap PauseBtn\n"
                                  "wait 0.5\n"
                                  "tap Btn_Restart\n"
                                  "wait 1\n"
                                  "expect GameView\n"
                                  "key space\n"
                                  "wait 2\n"
                                  "tap PauseBtn\n"
                                  "wait 0.5\n"
                                  "tap Btn_Home\n"
                                  "wait 1\n"
                                  "expect HomeView\n"
                                  "expect BottomView\n"
                                  "quit\n");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("新手引导过了，直接进首页"), std::string::npos);
    // Leaving through the Home button must not be counted as finishing the level.
    EXPECT_EQ(run.output.find("level won"), std::string::npos);
}

TEST(Script, AFailingStepExitsFourWithItsLineAndWhatIsShown) {
    struct Case {
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"wait 2.5\nexpect GameView\nexpect ShopView\nquit\n",
         "steps.txt:3: ShopView is not shown; shown are: GameView"},
        {"wait 2.5\ntap Btn_Nowhere\n", "steps.txt:2: no control \"Btn_Nowhere\" is shown"},
        {"screenshot shot.png\n", "steps.txt:1: screenshot shot.png: a screenshot needs the window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh folder for each case keeps every run a first run, with no save or log from the
        // case before.
        testsupport::TempDir dir;
        const Outcome run = RunScript(dir, c.script);
        EXPECT_EQ(run.code, 4) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    testsupport::TempDir dir;
    const Outcome refused = RunScript(dir, "wait 1\nfly\n");
    // A script that does not parse exits 2, not 4, so a caller can tell a mistyped script from a
    // game that failed a step.
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.output.find("line 2: no step is called \"fly\""), std::string::npos)
        << refused.output;
}

}  // namespace
