// The in-game HUD from its shipped template over the shipped level scene.

#include "ui/views/game_view.h"

#include <filesystem>
#include <fstream>

#include "engine/ui/animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens_fixture.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/ui_manager.h"
#include "ui/framework/view_components.h"

namespace {

using tempolane::GameView;

// Drives the in-game HUD through its own setters, simulated touches and level commands, and checks
// what it shows, sends and logs. Open picks the song through the globals, shows the view and
// resets it, and the tests then step time by hand with Frames, where 60 frames are half a second.
// The globals have to be set before the view is shown, since the song decides whether it opens on
// the warning or on the start prompt. Commands are observed through the fixture's record of what
// was sent.
class GameViewTest : public screentest::ScreensTest {
  protected:
    // Shows the HUD for `song` as a starter does and returns it.
    GameView& Open(int song) {
        global().musicId = song;
        global().selectCarId = 1;
        global().guideId = 1;
        tempolane::UIManager::instance()->ShowUI<GameView>(
            [](GameView* view) { view->Reset(true); });
        Frames(3);
        return *tempolane::UIManager::instance()->GetUI<GameView>();
    }

    static int ActiveStars(const GameView& view) {
        int active = 0;
        for (const auto& star : view.stars) active += star->activeSelf() ? 1 : 0;
        return active;
    }
};

TEST_F(GameViewTest, StarsPopStrictlyAboveTheirThresholds) {
    GameView& view = Open(1);
    ASSERT_EQ(view.stars.size(), 3u);
    // Exactly 0.15 lights nothing and 0.151 lights the first star, so the comparison has to stay
    // strict.
    view.SetProgress(0.15f);
    EXPECT_EQ(ActiveStars(view), 0);
    view.SetProgress(0.151f);
    EXPECT_EQ(ActiveStars(view), 1);
    view.Reset(false);
    EXPECT_EQ(ActiveStars(view), 0);
    view.SetProgress(0.1f);
    // One jump from 0.1 to 1.0 passes the three thresholds in a single call, and each star still
    // has to light.
    view.SetProgress(1.0f);
    EXPECT_EQ(ActiveStars(view), 3);
    // Three quarters of a second, after which the pop has to have settled at normal scale.
    Frames(90);
    for (const auto& star : view.stars) EXPECT_NEAR(star->transform().localScale().x, 1.0f, 1e-4f);
}

TEST_F(GameViewTest, HeartsFollowTheCount) {
    GameView& view = Open(1);
    view.SetHeart(3);
    ASSERT_EQ(view.hearts.size(), 3u);
    // Kept to prove that growing to five and shrinking back leaves the front heart in place
    // instead of rebuilding the row.
    engine::GameObject* first = view.hearts[0].get();
    view.SetHeart(5);
    EXPECT_EQ(view.hearts.size(), 5u);
    view.SetHeart(3);
    // Gives the removed hearts a frame to leave the parent before its children are counted.
    Frames(1);
    EXPECT_EQ(view.hearts.size(), 3u);
    EXPECT_EQ(view.hearts[0].get(), first);
    EXPECT_EQ(view.heartParent->childCount(), 4u);  // the template and three hearts
    auto x = [&view](size_t i) {
        return view.hearts[i]->GetComponent<engine::RectTransform>()->anchoredPosition.x;
    };
    EXPECT_LT(x(0), x(1)) << "hearts stand side by side, not on one another";
    EXPECT_LT(x(1), x(2));
}

TEST_F(GameViewTest, AColourChangeNamesItselfInTheNewColourAndGoesWithinASecond) {
    GameView& view = Open(1);
    ASSERT_NE(view.colorBanner.get(), nullptr);
    engine::GameObject* banner = view.colorBanner->gameObject();
    EXPECT_FALSE(banner->activeSelf());
    view.ShowChangeColor(2);
    ASSERT_TRUE(banner->activeSelf());
    // The expected colour comes from the same index that was passed to ShowChangeColor, so the
    // test follows the configured palette.
    const auto fog = engine::Color::FromHex(global().fogColors[2]);
    ASSERT_TRUE(fog.has_value());
    auto* plate = banner->GetComponentInChildren<engine::Image>();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->color(), *fog);
    Frames(60);  // half a second
    EXPECT_TRUE(banner->activeSelf()) << "still readable half a second on";
    // 60 + 72 = 132 frames, or 1.1 s since the banner appeared.
    Frames(72);
    EXPECT_FALSE(banner->activeSelf());
}

TEST_F(GameViewTest, AHardSongHoldsTouchesBehindItsWarningForTwoAndAQuarterSeconds) {
    GameView& view = Open(4);
    EXPECT_TRUE(global().isPause);
    EXPECT_FALSE(view.startBtn->activeSelf());
    EXPECT_TRUE(view.hardTips->gameObject()->activeSelf());
    auto& input = engine().input();
    int frames = 0;
    // Taps every other frame for as long as the pause lasts. The cap of 400 frames, about 3.3 s,
    // ends the loop if the pause never lifts. Counting in pairs can overshoot by a frame, well
    // within the 0.05 s tolerance, which is 6 frames.
    while (global().isPause && frames < 400) {
        input.Press(0, {500.0f, 500.0f});
        Frames(1);
        input.Release(0, {500.0f, 500.0f});
        Frames(1);
        frames += 2;
    }
    EXPECT_NEAR(frames * leveltest::kStep, GameView::kWarningTime, 0.05f);
    // None of the taps made during the pause may have started the level, not even late.
    EXPECT_EQ(Count(tempolane::Command::GameStart), 0);
    EXPECT_TRUE(view.startBtn->activeSelf());
    EXPECT_FALSE(view.hardTips->gameObject()->activeSelf());
    // The same touch now starts the level, on the press and without waiting for the release.
    input.Press(0, {500.0f, 500.0f});
    Frames(1);
    EXPECT_EQ(Count(tempolane::Command::GameStart), 1);
}

TEST_F(GameViewTest, AnEasySongShowsThePromptAtOnceWithTheCountsCleared) {
    GameView& view = Open(1);
    view.SetCoin(12);
    view.Reset(false);
    EXPECT_FALSE(global().isPause);
    EXPECT_TRUE(view.startBtn->activeSelf());
    EXPECT_EQ(view.coin->text(), "0");
    EXPECT_EQ(view.scoreText->text(), "Score: 0");
    // A combo of zero shows the miss node in place of the combo node.
    view.SetCombo(0);
    EXPECT_TRUE(view.missNode->activeSelf());
    EXPECT_FALSE(view.comboNode->activeSelf());
    view.SetCombo(4);
    EXPECT_EQ(view.comboText->text(), "x4");
    EXPECT_TRUE(view.comboNode->activeSelf());
}

// The HUD's buttons take their taps; the level beneath does not see them.
TEST_F(GameViewTest, ATapOnBackOrPauseBeforeTheStartDoesNotStartTheLevel) {
    for (const char* button : {"pause", "back"}) {
        SCOPED_TRACE(button);
        GameView& view = Open(1);
        // Drops what the previous round sent, so the counts below belong to this button alone.
        sent.clear();
        engine::GameObject* target =
            std::string(button) == "back" ? view.backBtn.get() : view.pauseBtn.get();
        const auto corners = target->GetComponent<engine::RectTransform>()->WorldCorners();
        // Corners 0 and 2 are diagonal opposites, so their mean is the middle: (100, 40) and (180,
        // 120) give (140, 80).
        const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
        auto* canvas = target->GetComponentInParent<engine::Canvas>();
        // Touches are given in screen coordinates, so a centre on a canvas has to be converted
        // first.
        const engine::Vec2 tap = canvas ? canvas->CanvasToScreen(centre) : centre;
        auto& input = engine().input();
        input.Press(0, tap);
        Frames(1);
        input.Release(0, tap);
        Frames(2);
        EXPECT_EQ(Count(tempolane::Command::GameStart), 0);
        if (std::string(button) == "pause") {
            EXPECT_EQ(Count(tempolane::Command::Pause), 1) << "the button took the tap";
            tempolane::command::Send(tempolane::Command::Continue);
            // The button opened the pause face; it has to be gone before the road takes taps.
            Frames(90);
        }
    }
    // A tap beside them starts the level.
    Open(1);
    engine().input().Press(0, {500.0f, 500.0f});
    Frames(1);
    EXPECT_EQ(Count(tempolane::Command::GameStart), 1);
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    // Keeps only the lines that contain "Game" in quotes, so other logged events do not disturb
    // the count.
    for (std::string line; std::getline(in, line);)
        if (line.find("\"Game\"") != std::string::npos) out.push_back(line);
    return out;
}

TEST_F(GameViewTest, ALevelReportsItsStartFirstTouchAndWinAndARestartNoNewStart) {
    const std::filesystem::path log = data_.path() / "analytics.jsonl";
    // Set before the HUD opens, or the start event would be missed.
    tempolane::BrisolSdk::SetAnalyticsLog(log);
    Open(1);
    engine().input().Press(0, {500.0f, 500.0f});
    Frames(1);
    engine().input().Release(0, {500.0f, 500.0f});
    for (int i = 0; i < 600 && !global().isGaming; ++i) Frames(1);
    // Restarting and touching again must add a second tap but no second start.
    tempolane::command::Send(tempolane::Command::Restart);
    Frames(2);
    engine().input().Press(0, {500.0f, 500.0f});
    Frames(1);
    for (int i = 0; i < 600 && !global().isGaming; ++i) Frames(1);
    // A length of zero lets the level finish at once instead of being played through; the loop
    // then allows up to two seconds for the game to be over.
    level().SetLevelLength(0.0f);
    for (int i = 0; i < 240 && !global().isGameOver; ++i) Frames(1);
    // Turned off before the assertions, because a failing ASSERT returns early and would leave the
    // log set for later tests.
    tempolane::BrisolSdk::SetAnalyticsLog({});
    auto lines = Lines(log);
    // Has to be an ASSERT: the loop below indexes the four actions by line number.
    ASSERT_EQ(lines.size(), 4u);
    const char* actions[] = {"start", "tap", "tap", "win"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(std::string("\"game_action\":\"") + actions[i] + "\""),
                  std::string::npos)
            << lines[i];
    // Matches the fields as one piece of text, so their order in the log line matters as well as
    // their values.
    EXPECT_NE(
        lines[0].find("\"level_mode\":1,\"level_id\":1,\"car_name\":\"Metronome\",\"game_action\""),
        std::string::npos)
        << lines[0];
    EXPECT_NE(lines[3].find("\"end_time\":1,\"game_action\":\"win\""), std::string::npos)
        << lines[3];
}

}  // namespace
