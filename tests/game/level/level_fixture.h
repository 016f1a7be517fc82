#pragma once
// The shipped level scene on the built asset catalog, with the song and car
// lists loaded, stepped at a fixed 1/120 s. A test hands song 1 a chart of its
// own, sets the level up as the HUD does (activate, Init) and drives it with
// level commands or touches.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "core/chart/note_config.h"
#include "core/global.h"
#include "game/level/control_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/level_components.h"
#include "game/level/level_hud.h"
#include "game/level/note.h"
#include "game/level/note_manager.h"
#include "game/level/player.h"
#include "game/level/road_manager.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "support/game_test.h"

namespace leveltest {

inline constexpr float kStep = 1.0f / 120.0f;

// A chart from rows of keys: {time, {"Key", "Trap", ...}}.
struct RowSpec {
    float time;
    std::vector<std::string> keys;
};

inline tempolane::NoteConfig Chart(const std::vector<RowSpec>& rows) {
    tempolane::NoteConfig chart;
    for (const RowSpec& row : rows) {
        std::vector<tempolane::NoteData> group;
        for (const std::string& key : row.keys) group.push_back({row.time, key});
        chart.infoList.push_back(group);
    }
    return chart;
}

class LevelTest : public testsupport::GameTest {
  protected:
    explicit LevelTest(float step = kStep) : step_(step) { Restart(); }

    void Configure(engine::EngineConfig& config) override {
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = step_;
    }

    void Started() override {
        tempolane::RegisterLevelComponents(engine().components());
        int loaded = 0;
        tempolane::MusicManager::Instance().Init([&loaded] { ++loaded; });
        tempolane::CarManager::Instance().Init([&loaded] { ++loaded; });
        for (int i = 0; i < 50 && loaded < 2; ++i) Settle(1);
        ASSERT_EQ(loaded, 2);
        std::shared_ptr<const engine::Template> scene;
        engine().assets().LoadTemplate("Assets/Prefabs/Level/LevelScene.prefab",
                                       [&scene](auto t) { scene = std::move(t); });
        Settle(2);
        ASSERT_TRUE(scene);
        scene->Instantiate(engine());
        Settle(1);
        tempolane::command::Listen(nullptr, [this](const tempolane::LevelCommand& command) {
            sent.push_back(command.kind);
        });
    }

    tempolane::GameManager& level() { return *tempolane::GameManager::instance(); }
    tempolane::NoteManager& notes() { return *level().noteMgr; }
    tempolane::Player& player() { return *level().player; }
    tempolane::ControlManager& control() { return *level().control; }
    tempolane::Global& global() { return tempolane::Global::Instance(); }

    // Song 1 with this chart and car 1, set up as the HUD does.
    void SetUpLevel(const tempolane::NoteConfig& chart) {
        tempolane::MusicManager::Instance().GetMusicData(1)->noteConfig = std::make_shared<const tempolane::NoteConfig>(chart);
        global().musicId = 1;
        global().selectCarId = 1;
        global().isNewGame = true;
        global().isPause = false;
        level().gameObject()->SetActive(true);
        level().Init();
        // Past the controller's first-activation road reset (0.1 s) and the car's load.
        Frames(15);
    }

    // First touch, then frames until the start move has ended and the level runs.
    void StartRunning() {
        engine().input().Press(0, {500.0f, 500.0f});
        Frames(1);
        engine().input().Release(0, {500.0f, 500.0f});
        for (int i = 0; i < 600 && !global().isGaming; ++i) Frames(1);
        ASSERT_TRUE(global().isGaming);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine().assets().WaitIdle();
            engine().Step();
        }
    }

    int Count(tempolane::Command command) const {
        return static_cast<int>(std::count(sent.begin(), sent.end(), command));
    }

    std::vector<tempolane::Command> sent;
    float step_;
};

}  // namespace leveltest
