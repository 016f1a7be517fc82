// The level controller, the car and steering, the road and the notes' contacts,
// on the shipped level scene.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template.h"
#include "charting/car_reach.h"
#include "game/level/effect_lifetime.h"
#include "game/level/level_result.h"
#include "game/level/note.h"
#include "game/level/wheel_spin.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

using tempolane::Command;
using tempolane::command::Send;

// Runs at the fixture's step of 1/120 s. The frame counts in these tests rely on it: 12 frames are
// a tenth of a second.
class ControllerTest : public LevelTest {};

TEST_F(ControllerTest, ScoringRunsWithTheComboAndAMissStartsItAgain) {
    SetUpLevel(Chart({{2000.0f, {"Key"}}}));
    for (int i = 0; i < 5; ++i) Send(Command::Hit);
    EXPECT_EQ(level().score, 140);
    EXPECT_EQ(level().combo, 5);
    EXPECT_EQ(level().hitCount, 5);
    Send(Command::Miss);
    EXPECT_EQ(level().combo, 0);
    Send(Command::Hit);
    EXPECT_EQ(level().score, 166);
    Send(Command::HitCoin);  // in the run, not in the hits
    EXPECT_EQ(level().combo, 2);
    EXPECT_EQ(level().score, 193);
    EXPECT_EQ(level().hitCount, 6);
    EXPECT_EQ(level().hitCoin, 1);
}

TEST_F(ControllerTest, ProgressCountsKeysAndGatesAndAnEmptyChartGradesZero) {
    SetUpLevel(Chart({{1000.0f, {"Key", "Move", "Coin", "Trap", "None"}}, {2000.0f, {"Change2"}}}));
    EXPECT_EQ(level().totalCount, 2);
    SetUpLevel(Chart({{1000.0f, {"Move", "Coin"}}}));
    EXPECT_EQ(level().totalCount, 0);
    Send(Command::Hit);
    EXPECT_EQ(tempolane::level::HitRatio(level().hitCount, level().totalCount), 0.0f);
    EXPECT_EQ(tempolane::level::StarsFor(1, 0), 0);
    EXPECT_EQ(tempolane::level::StarsFor(3, 20), 0);  // 0.15 exactly
    EXPECT_EQ(tempolane::level::StarsFor(151, 1000), 1);
    EXPECT_EQ(tempolane::level::StarsFor(11, 20), 1);  // 0.55 exactly
    EXPECT_EQ(tempolane::level::StarsFor(19, 20), 2);  // 0.95 exactly
    EXPECT_EQ(tempolane::level::StarsFor(20, 20), 3);
}

TEST_F(ControllerTest, DamageCoolsDownForATenthOfASecond) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    Frames(30);
    const int hearts = level().hp;
    Send(Command::Damage);
    Frames(6);  // 0.05 s
    Send(Command::Damage);
    EXPECT_EQ(level().hp, hearts - 1);
    Frames(7);
    Send(Command::Damage);
    EXPECT_EQ(level().hp, hearts - 2);
}

TEST_F(ControllerTest, TheLastHeartOffersOneReviveAndReviveRestoresTheCarsHearts) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    int offers = 0;
    std::vector<bool> results;
    auto& screens = tempolane::LevelScreens::Instance();
    screens.showRevive = [&offers] { ++offers; };
    screens.showResult = [&results](bool win, int, int, int, int) { results.push_back(win); };
    StartRunning();
    const int full = tempolane::CarManager::Instance().GetCarData(1)->HPBuffs;
    for (int i = 0; i < full; ++i) {
        Send(Command::Damage);
        Frames(13);
    }
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(global().isGameOver);
    EXPECT_TRUE(results.empty());
    Send(Command::Revive);
    EXPECT_EQ(level().hp, full);
    EXPECT_TRUE(global().isGaming);
    for (int i = 0; i < full; ++i) {
        Send(Command::Damage);
        Frames(13);
    }
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(results, std::vector<bool>{false});
    screens.showRevive = nullptr;
    screens.showResult = nullptr;
}

TEST_F(ControllerTest, TheSongStartsOneSecondInAndTheLevelIsWonASecondAfterItsEnd) {
    SetUpLevel(Chart({{500.0f, {"Key"}}}));
    bool won = false;
    tempolane::LevelScreens::Instance().showResult = [&won](bool win, int, int, int, int) {
        won = win;
    };
    StartRunning();
    level().SetLevelLength(2.0f);
    for (;;) {
        Frames(1);
        if (level().startTime >= 1.0f) break;
        ASSERT_FALSE(level().isPlaying) << level().startTime;
    }
    EXPECT_TRUE(level().isPlaying);
    EXPECT_LT(level().startTime, 1.0f + kStep);
    // Pausing stops both clocks.
    Send(Command::Pause);
    Frames(240);
    EXPECT_FALSE(won);
    Send(Command::Continue);
    while (!won && level().startTime < 5.0f) Frames(1);
    EXPECT_TRUE(won);
    EXPECT_NEAR(level().startTime, 3.0f, 2 * kStep);
    tempolane::LevelScreens::Instance().showResult = nullptr;
}

TEST_F(ControllerTest, PlayerMoveTurnsAndMovesTheCarOnlyWhileRunning) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    StartRunning();
    engine::GameObject* mount = player().carParent.get();
    Send(Command::PlayerMove, 1.5f);
    EXPECT_FLOAT_EQ(mount->transform().position().x, 1.5f);
    EXPECT_NEAR(mount->transform().eulerAngles().y, 180.0f + 30.0f, 1e-2f);
    Send(Command::Pause);
    Send(Command::PlayerMove, -2.0f);
    EXPECT_FLOAT_EQ(mount->transform().position().x, 1.5f);
}

TEST_F(ControllerTest, RestartResetsTwiceAndLeavesOneLevelBehind) {
    SetUpLevel(Chart({{2000.0f, {"Key", "Key"}}, {3000.0f, {"Key"}}}));
    StartRunning();
    Frames(60);
    Send(Command::Restart);
    Frames(2);
    EXPECT_FALSE(global().isGaming);
    EXPECT_EQ(level().score, 0);
    EXPECT_EQ(notes().noteCount(), 3u);
    EXPECT_EQ(notes().parent->childCount(), 2u);
    // One car on the mount, beside the hit effects made for the chart.
    const std::vector<engine::GameObject*> mounted = player().carParent->children();
    EXPECT_EQ(std::count_if(mounted.begin(), mounted.end(),
                            [](const engine::GameObject* object) {
                                return object->CompareTag(tempolane::Note::kPlayerTag);
                            }),
              1);
    EXPECT_FLOAT_EQ(player().transform().position().z, 0.0f);
}

TEST_F(ControllerTest, TheFirstTouchStartsTheLevelOnceAndADragSteers) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    auto& input = engine().input();
    input.Press(0, {400.0f, 300.0f});
    Frames(1);
    input.Release(0, {400.0f, 300.0f});
    Frames(1);
    input.Press(0, {400.0f, 300.0f});
    Frames(1);
    EXPECT_EQ(Count(Command::GameStart), 1);
    // Before the start move has ended nothing steers.
    input.MoveTo(0, {560.0f, 300.0f});
    Frames(1);
    EXPECT_EQ(Count(Command::PlayerMove), 0);
    input.Release(0, {560.0f, 300.0f});
    for (int i = 0; i < 600 && !global().isGaming; ++i) Frames(1);
    ASSERT_TRUE(global().isGaming);
    input.Press(0, {400.0f, 300.0f});
    Frames(1);
    input.MoveTo(0, {560.0f, 300.0f});  // 160 pixels in one event
    Frames(1);
    EXPECT_FLOAT_EQ(control().objectNowPosition.x, 2.0f);
    input.MoveTo(0, {1200.0f, 300.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(control().objectNowPosition.x, 3.0f);
    EXPECT_EQ(Count(Command::PlayerMove), 2);
    EXPECT_FLOAT_EQ(player().carParent->transform().position().x, 3.0f);
    Send(Command::Pause);
    input.MoveTo(0, {0.0f, 300.0f});
    Frames(1);
    EXPECT_EQ(Count(Command::PlayerMove), 2);
}

TEST_F(ControllerTest, AWarningHoldsTheFirstTouch) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    global().isPause = true;  // the HUD's warning is up
    engine().input().Press(0, {400.0f, 300.0f});
    Frames(1);
    EXPECT_EQ(Count(Command::GameStart), 0);
    EXPECT_TRUE(global().isNewGame);
}

TEST_F(ControllerTest, TheRoadStartsTwoPiecesBehindAndMovesItsRearPieceForward) {
    SetUpLevel(Chart({{90000.0f, {"Key"}}}));
    tempolane::RoadManager& road = *level().roadMgr;
    ASSERT_EQ(road.roads.size(), 20u);
    for (size_t i = 0; i < road.roads.size(); ++i)
        EXPECT_FLOAT_EQ(road.roads[i]->transform().position().z, 100.0f * i - 200.0f);
    StartRunning();
    engine::GameObject* rear = road.roads.front().get();
    // Once the car is more than two pieces past the rear one, the road moves that
    // piece to the front of its list on its next frame, and to its place a frame later.
    while (player().transform().position().z <= 0.0f) Frames(1);
    EXPECT_EQ(road.firstIndex, 0);
    Frames(1);
    EXPECT_EQ(road.firstIndex, 1);
    EXPECT_EQ(road.roads.back().get(), rear);
    Frames(1);
    EXPECT_FLOAT_EQ(rear->transform().position().z, 1800.0f);
    Send(Command::Pause);
    float z = player().transform().position().z;
    Frames(30);
    EXPECT_FLOAT_EQ(player().transform().position().z, z);
}

TEST_F(ControllerTest, AGateRecoloursTheLevelAndTheRoad) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    engine::GameObject* car = player().CurrentCar();
    ASSERT_NE(car, nullptr);
    const auto trails = car->GetComponentsInChildren<engine::TrailRenderer>(true);
    ASSERT_FALSE(trails.empty());
    const engine::Gradient shaped = trails.front()->colorGradient;
    const engine::Color before = shaped.Evaluate(0.5f);
    Send(Command::ChangeColor, 2);
    EXPECT_EQ(global().nowColor, 2);
    tempolane::RoadManager& road = *level().roadMgr;
    auto* renderer = road.roads.front()->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->material()->mainTexture(), road.roadTextures[2]);
    for (auto* part : road.tunnel->children())
        EXPECT_EQ(part->GetComponent<engine::MeshRenderer>()->material()->mainTexture(),
                  road.tunnelTextures[2]);
    EXPECT_EQ(player().sweepsRunning(), 1u);
    // The trails take the gate's colour and keep their fade.
    for (const engine::TrailRenderer* trail : trails) {
        const engine::Color now = trail->colorGradient.Evaluate(0.5f);
        EXPECT_NE(glm::vec3(now.r, now.g, now.b), glm::vec3(before.r, before.g, before.b));
        EXPECT_FLOAT_EQ(now.a, before.a);
        EXPECT_EQ(trail->colorGradient.alphaKeys().size(), shaped.alphaKeys().size());
    }
}

// Everything a hit or a gate shows is made at set-up from the chart (the hits
// that can play at once, the gates within one sweep's run), so no frame of
// the level copies an object, and a sweep hides again at the end of its run.
TEST_F(ControllerTest, TheLevelMakesItsEffectsAtSetUpAndCopiesNoneInPlay) {
    SetUpLevel(Chart({{2000.0f, {"Key"}},
                      {2100.0f, {"Key"}},
                      {2200.0f, {"Key"}},
                      {2600.0f, {"Change2"}},
                      {4000.0f, {"Change3"}},
                      {4300.0f, {"Key"}},
                      {20000.0f, {"Key"}}}));
    engine::GameObject* mount = player().carParent.get();
    const size_t mounted = mount->childCount();
    ASSERT_EQ(player().changeEffects.size(), 2u);
    EXPECT_EQ(player().sweepsRunning(), 0u);
    StartRunning();
    while (Count(Command::ChangeColor) < 2) Frames(1);
    EXPECT_EQ(player().sweepsRunning(), 2u);
    Frames(static_cast<int>(2.0f / kStep));
    EXPECT_GE(Count(Command::Hit), 5) << "the keys in the car's lane and both gates";
    EXPECT_EQ(mount->childCount(), mounted) << "every hit showed an effect made at set-up";
    EXPECT_EQ(player().changeEffects.size(), 2u);
    Frames(static_cast<int>(tempolane::Player::kSweepTime / kStep));
    EXPECT_EQ(player().sweepsRunning(), 0u);
    EXPECT_EQ(player().changeEffects.size(), 2u);
}

TEST_F(ControllerTest, APauseHoldsTheLevelWhereItWasAndAContinueGoesBackThere) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    // Before the first touch (the pause button is on screen then): back to waiting.
    Send(Command::Pause);
    EXPECT_TRUE(global().isPause);
    EXPECT_TRUE(global().isNewGame);
    Send(Command::Continue);
    EXPECT_FALSE(global().isPause);
    EXPECT_TRUE(global().isNewGame);
    EXPECT_FALSE(global().isGaming);
    // In the start move: the move waits, and goes on after the continue.
    engine().input().Press(0, {500.0f, 500.0f});
    Frames(1);
    engine().input().Release(0, {500.0f, 500.0f});
    Frames(2);
    ASSERT_TRUE(player().isStartAnimation);
    Send(Command::Pause);
    const engine::Vec3 camera = player().cameraNode->transform().localPosition();
    Frames(240);
    EXPECT_FALSE(global().isGaming);
    EXPECT_TRUE(global().isPause);
    EXPECT_TRUE(player().isStartAnimation);
    EXPECT_EQ(player().cameraNode->transform().localPosition(), camera);
    Send(Command::Continue);
    EXPECT_FALSE(global().isGaming) << "the start move is not over";
    for (int i = 0; i < 600 && !global().isGaming; ++i) Frames(1);
    EXPECT_TRUE(global().isGaming);
    EXPECT_FALSE(global().isPause);
    EXPECT_FALSE(player().isStartAnimation);
}

TEST_F(ControllerTest, LeavingAPausedLevelEndsItAndNothingContinuesIt) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    StartRunning();
    Send(Command::Pause);
    Send(Command::BackHome);
    EXPECT_TRUE(global().isGameOver);
    EXPECT_FALSE(global().isPause);
    Send(Command::Continue);
    EXPECT_FALSE(global().isGaming);
    const float z = player().transform().position().z;
    Frames(30);
    EXPECT_FLOAT_EQ(player().transform().position().z, z);
    // A new level starts from the beginning.
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    EXPECT_TRUE(global().isNewGame);
    EXPECT_FALSE(global().isGameOver);
}

TEST_F(ControllerTest, ContactsAfterTheEndChangeNothing) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    std::vector<bool> results;
    auto& screens = tempolane::LevelScreens::Instance();
    screens.showRevive = nullptr;  // declined
    screens.showResult = [&results](bool win, int, int, int, int) { results.push_back(win); };
    StartRunning();
    Send(Command::Hit);
    level().hp = 1;
    // The last trap, and in the same step a coin, a key, a gate and another trap.
    Send(Command::Miss);
    Send(Command::Damage);
    ASSERT_EQ(results, std::vector<bool>{false});
    const int score = level().score;
    Send(Command::HitCoin);
    Send(Command::Hit);
    Send(Command::ChangeColor, 2);
    Frames(13);
    Send(Command::Damage);
    Send(Command::Revive);  // nothing offers one now
    EXPECT_EQ(level().score, score);
    EXPECT_EQ(level().hitCoin, 0);
    EXPECT_EQ(level().hitCount, 1);
    EXPECT_EQ(level().combo, 0);
    EXPECT_EQ(level().hp, 0);
    EXPECT_EQ(global().nowColor, 0);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(global().isGameOver);
    EXPECT_FALSE(global().isGaming);
    screens.showResult = nullptr;
}

// The car, the notes and the song read one time: in every running frame the
// car has gone exactly as far as the level clock says.
class ClockAt30Test : public LevelTest {
  protected:
    ClockAt30Test() : LevelTest(1.0f / 30.0f) {}
};

TEST_F(ClockAt30Test, TheCarAndTheClockStartOnTheSameFrame) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    StartRunning();
    const float speed = static_cast<float>(global().speed);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_NEAR(player().transform().position().z, speed * level().startTime, 1e-4f)
            << "running frame " << frame << ", clock " << level().startTime;
        Frames(1);
    }
    EXPECT_GT(level().startTime, 0.0f);
}

// At a very high frame rate the level still ends when its clock says, one
// second after the song: the time left is not counted down in float steps.
class HighFrameRateTest : public LevelTest {
  protected:
    static constexpr int kFps = 20000;
    HighFrameRateTest() : LevelTest(1.0f / kFps) {}
};

TEST_F(HighFrameRateTest, TheWinComesOnTheFrameTheClockSays) {
    SetUpLevel(Chart({{500.0f, {"Key"}}}));
    bool won = false;
    tempolane::LevelScreens::Instance().showResult = [&won](bool win, int, int, int, int) {
        won = win;
    };
    // The start move done at once; no song, so no correction touches the frame step.
    player().cameraNode->transform().SetLocalPosition(player().cameraTarget);
    StartRunning();
    level().isPlaying = true;
    level().SetLevelLength(1.0f);
    int frames = 0;
    while (!won && frames < 3 * kFps) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(won);
    EXPECT_NEAR(frames, 2 * kFps, 1);
    tempolane::LevelScreens::Instance().showResult = nullptr;
}

// A finger held from the first touch drags steadily sideways. The car follows
// the drag made while the level runs, from the first running frame on and
// however long the frames are, and nothing of a drag made during the start move.
class SteadyDragTest : public LevelTest,
                       public ::testing::WithParamInterface<std::tuple<int, bool>> {
  protected:
    SteadyDragTest() : LevelTest(1.0f / static_cast<float>(std::get<0>(GetParam()))) {}
};

TEST_P(SteadyDragTest, TheCarFollowsTheDragMadeWhileTheLevelRuns) {
    const bool dragsDuringStartMove = std::get<1>(GetParam());
    constexpr float kPixelsPerSecond = 400.0f;
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    auto& input = engine().input();
    engine::Vec2 finger{200.0f, 500.0f};
    auto drag = [&] {
        finger.x += kPixelsPerSecond * step_;
        input.MoveTo(0, finger);
    };
    input.Press(0, finger);
    Frames(1);
    ASSERT_EQ(Count(Command::GameStart), 1);
    for (int i = 0; i < 600 && !global().isGaming; ++i) {
        if (dragsDuringStartMove) drag();
        Frames(1);
    }
    ASSERT_TRUE(global().isGaming);
    auto units = [this](float seconds) {
        return kPixelsPerSecond * seconds / tempolane::ControlManager::kPixelsPerUnit *
               control().moveSpeed;
    };
    // The frame the level starts in may run some of its steps: those steer by
    // their share of the frame's drag, and the steps of the start move by none.
    const float ranInFirstFrame = level().startTime;
    EXPECT_NEAR(control().objectNowPosition.x,
                dragsDuringStartMove ? units(ranInFirstFrame) : 0.0f, 1e-3f)
        << "nothing steers before the level runs";
    while (level().startTime < 0.5f - step_ / 2.0f) {
        drag();
        Frames(1);
    }
    const float dragged =
        dragsDuringStartMove ? level().startTime : level().startTime - ranInFirstFrame;
    EXPECT_NEAR(control().objectNowPosition.x, units(dragged), 1e-3f);
    EXPECT_NEAR(player().carParent->transform().position().x, units(dragged), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SteadyDragTest,
                         ::testing::Combine(::testing::Values(10, 30, 120), ::testing::Bool()));

// Alongside a trap 2 units away (its reach is 1.75), the car steers 3 units
// away from it: in one frame of 0.1 s, or in steps of 0.25 at 120 fps. The body
// turns by its sideways speed, so the long frame does not turn it more, widen
// its collider and catch the trap.
class SteerAwayTest : public LevelTest, public ::testing::WithParamInterface<int> {
  protected:
    SteerAwayTest() : LevelTest(1.0f / static_cast<float>(GetParam())) {}
};

TEST_P(SteerAwayTest, SteeringAwayFromATrapBesideTheCarMissesItAtAnyFrameRate) {
    SetUpLevel(Chart({{2000.0f, {"Trap"}}}));
    auto& input = engine().input();
    engine::Vec2 finger{540.0f, 500.0f};
    input.Press(0, finger);
    for (int i = 0; i < 600 && !global().isGaming; ++i) Frames(1);
    ASSERT_TRUE(global().isGaming);
    engine::GameObject* trap = notes().notes()[0];
    const float trapZ = trap->transform().position().z;
    const float side = trap->transform().position().x > 0.0f ? -1.0f : 1.0f;
    const float pixels = tempolane::ControlManager::kPixelsPerUnit / control().moveSpeed;
    // 2 units beside the trap, well before it.
    finger.x += (trap->transform().position().x + side * 2.0f) * pixels;
    input.MoveTo(0, finger);
    namespace reach = tempolane::charting::reach;
    const float alongside = reach::kCarHalfLength + reach::kObjectHalfLength - 0.1f;
    const float travel = static_cast<float>(global().speed) * step_;
    while (player().transform().position().z + travel < trapZ - alongside) Frames(1);
    ASSERT_LT(player().transform().position().z, trapZ + alongside)
        << "the steering frame comes alongside";
    const float perFrame = 30.0f * step_;  // a quick finger, 30 units a second
    for (float moved = 0.0f; moved < 3.0f - 1e-4f; moved += perFrame) {
        finger.x += side * perFrame * pixels;
        input.MoveTo(0, finger);
        Frames(1);
    }
    while (player().transform().position().z < trapZ + 10.0f) Frames(1);
    EXPECT_EQ(Count(Command::Damage), 0);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SteerAwayTest, ::testing::Values(10, 120));


// A hit's burst plays out and hides; a later hit shows it again, while one that
// comes during a burst gets a burst of its own.
TEST_F(ControllerTest, AHitBurstPlaysOutAndAPlayedOutOneIsShownAgain) {
    SetUpLevel(Chart({{3000.0f, {"Key"}}, {3100.0f, {"Key"}}, {3200.0f, {"Key"}}}));
    StartRunning();
    auto* car = player().gameObject()->GetComponentInChildren<engine::BoxCollider>();
    ASSERT_TRUE(car && car->gameObject()->CompareTag("Player"));
    engine::GameObject* road = car->gameObject()->parent();
    auto bursts = [road] {
        std::vector<engine::GameObject*> found;
        for (size_t i = 0; i < road->childCount(); ++i)
            if (road->child(i)->GetComponent<tempolane::EffectLifetime>())
                found.push_back(road->child(i));
        return found;
    };
    std::vector<engine::Ref<tempolane::Note>> keys;
    for (engine::GameObject* key : notes().notes())
        keys.emplace_back(key->GetComponent<tempolane::Note>());
    ASSERT_EQ(keys.size(), 3u);
    auto take = [&](size_t row) {
        keys[row]->OnTriggerEnter(*car);
        Frames(1);
    };
    auto playing = [](engine::GameObject* burst) {
        auto* particles = burst->GetComponent<engine::ParticleSystem>();
        return burst->activeSelf() && particles->particleCount() > 0;
    };
    // The set-up made one burst for each key that can be playing at once.
    const std::vector<engine::GameObject*> made = bursts();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(std::count_if(made.begin(), made.end(), playing), 0);
    take(0);
    take(1);
    EXPECT_EQ(bursts(), made);
    EXPECT_EQ(std::count_if(made.begin(), made.end(), playing), 2);
    Frames(120);
    EXPECT_EQ(std::count_if(made.begin(), made.end(),
                            [](engine::GameObject* burst) { return burst->activeSelf(); }),
              0)
        << "played out";
    take(2);
    const std::vector<engine::GameObject*> after = bursts();
    EXPECT_EQ(after, made);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), playing), 1);
    Frames(120);
    EXPECT_FALSE(after[0]->activeSelf() || after[1]->activeSelf() || after[2]->activeSelf());
}

// Contacts on the road: a key on the car's line is taken, one beside it
// reaches the miss trigger, a trap costs a heart and a gate changes the colour.
class ContactTest : public LevelTest, public ::testing::WithParamInterface<int> {
  protected:
    // GetParam is static and set before the fixture is built, so it can already be used here to
    // turn a frame rate into a step.
    ContactTest() : LevelTest(1.0f / static_cast<float>(GetParam())) {}
};

TEST_P(ContactTest, EachObjectOnTheRoadReportsItsContactOnce) {
    SetUpLevel(Chart(
        {{1000.0f, {"Key"}}, {2000.0f, {"Change2"}}, {3000.0f, {"Coin"}}, {4000.0f, {"Trap"}}}));
    // Every row at the car's line: put the row centres at x 0 by steering onto them.
    StartRunning();
    const int hearts = level().hp;
    auto placed = notes().notes();
    ASSERT_EQ(placed.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        float x = placed[i]->transform().position().x;
        float z = placed[i]->transform().position().z;
        while (player().transform().position().z < z - 10.0f) Frames(1);
        Send(Command::PlayerMove, x);
        while (player().transform().position().z < z + 5.0f) Frames(1);
    }
    EXPECT_EQ(Count(Command::Hit), 2);  // the key and the gate
    EXPECT_EQ(Count(Command::HitCoin), 1);
    EXPECT_EQ(Count(Command::ChangeColor), 1);
    EXPECT_EQ(global().nowColor, 1);
    EXPECT_EQ(Count(Command::Miss), 1);  // the trap's
    EXPECT_EQ(level().hp, hearts - 1);
}

TEST_P(ContactTest, AKeyTheCarLeavesReachesTheMissTrigger) {
    SetUpLevel(Chart({{1000.0f, {"Key"}}}));
    StartRunning();
    engine::GameObject* key = notes().notes()[0];
    float x = key->transform().position().x;
    Send(Command::PlayerMove, x > 0.0f ? x - 3.0f : x + 3.0f);
    while (player().transform().position().z < key->transform().position().z + 9.0f) Frames(1);
    EXPECT_EQ(Count(Command::Hit), 0);
    EXPECT_EQ(Count(Command::Miss), 1);
    EXPECT_NE(notes().notes()[0], nullptr);  // a missed key stays on the road
}

// The same contacts must be reported once each at steps from 1/30 s down to 1/240 s. With longer
// steps the car covers more road between two checks, which makes 30 the hardest case for catching
// a contact.
INSTANTIATE_TEST_SUITE_P(FrameRates, ContactTest, ::testing::Values(30, 60, 120, 240));

// The clock catches up 0.4 s in one frame after a stall in the middle of 30 rows
// of three keys (7 units apart): the car covers 28 units at once. Each key is
// still met once, taken by the car or missed at the trigger, stall or not.
class StallTest : public LevelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StallTest, EveryKeyOfARowIsTakenOrMissedOnce) {
    std::vector<RowSpec> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({2000.0f + 100.0f * static_cast<float>(i), {"Key", "Key", "Key"}});
    SetUpLevel(Chart(rows));
    StartRunning();
    const float speed = static_cast<float>(global().speed);
    auto carZ = [this] { return player().transform().position().z; };
    while (carZ() < 3.0f * speed + 1.0f * speed) Frames(1);  // the row at 3 s, mid-way
    const int metBefore = Count(Command::Hit) + Count(Command::Miss);
    ASSERT_GT(metBefore, 0);
    ASSERT_LT(metBefore, 90);
    if (GetParam()) engine().time().AddCatchUp(0.4f);
    const float lastRow = (4.9f + 1.0f) * speed;
    while (carZ() < lastRow + 20.0f) Frames(1);
    EXPECT_GT(Count(Command::Hit), 0);
    EXPECT_EQ(Count(Command::Hit) + Count(Command::Miss), 90);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, StallTest, ::testing::Bool());

// The shipped templates carry the widths the chart checker assumes.
TEST_F(ControllerTest, ShippedCollidersHaveTheSharedWidths) {
    namespace reach = tempolane::charting::reach;
    for (int car = 1; car <= 8; ++car) {
        std::shared_ptr<const engine::Template> t;
        engine().assets().LoadTemplate("Assets/Prefabs/Cars/car" + std::to_string(car) + ".prefab",
                                       [&t](auto loaded) { t = std::move(loaded); });
        Settle(1);
        ASSERT_TRUE(t) << car;
        engine::GameObject* model = t->Instantiate(engine());
        EXPECT_TRUE(model->CompareTag("Player"));
        auto* box = model->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->size->x / 2, reach::kCarHalfWidth) << car;
        EXPECT_FLOAT_EQ(box->size->z / 2, reach::kCarHalfLength) << car;
        ASSERT_NE(model->Find("Trail (1)"), nullptr);
        ASSERT_NE(model->Find("Trail (2)"), nullptr);
        ASSERT_NE(model->child(0)->child(0)->GetComponent<engine::MeshRenderer>(), nullptr);
    }
    const std::pair<const char*, float> widths[] = {{"Note", reach::kNoteHalfWidth},
                                                    {"Move", reach::kNoteHalfWidth},
                                                    {"Coin", reach::kNoteHalfWidth},
                                                    {"Obstacle", reach::kTrapHalfWidth},
                                                    {"Change", reach::kGateHalfWidth}};
    for (auto [name, halfWidth] : widths) {
        engine::GameObject* prefab = notes().GetPrefab(name);
        ASSERT_NE(prefab, nullptr) << name;
        auto* box = prefab->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << name;
        EXPECT_FLOAT_EQ(box->size->x / 2, halfWidth) << name;
        EXPECT_FLOAT_EQ(box->size->z / 2, reach::kObjectHalfLength) << name;
    }
}

}  // namespace
}  // namespace leveltest

namespace leveltest {
namespace {

// The shipped car's wheels roll one radian per radius of road while the level
// runs, and stand still while it is paused; the body never turns with them.
TEST_F(ControllerTest, TheCarsWheelsRollWithTheRoadAndStopWhenPaused) {
    SetUpLevel(Chart({{9000.0f, {"Key"}}}));
    StartRunning();
    engine::GameObject* model = player().CurrentCar()->Find("Model");
    ASSERT_NE(model, nullptr);
    engine::GameObject* wheel = model->Find("Wheel1");
    engine::GameObject* body = model->Find("Body");
    ASSERT_TRUE(wheel && body);
    const float radius = model->GetComponent<tempolane::WheelSpin>()->radius;
    const engine::Quat before = wheel->transform().localRotation();
    Frames(1);
    const float turned = glm::angle(glm::inverse(before) * wheel->transform().localRotation());
    const float expected = std::fmod(global().speed * kStep / radius, 2.0f * glm::pi<float>());
    EXPECT_NEAR(std::min(turned, 2.0f * glm::pi<float>() - turned),
                std::min(expected, 2.0f * glm::pi<float>() - expected), 1e-3f);
    EXPECT_EQ(body->transform().localRotation(), engine::Quat(1, 0, 0, 0));

    Send(Command::Pause);
    Frames(1);
    const engine::Quat paused = wheel->transform().localRotation();
    Frames(5);
    EXPECT_EQ(wheel->transform().localRotation(), paused) << "paused, the wheels stand";
}

}  // namespace
}  // namespace leveltest
