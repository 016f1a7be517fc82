#pragma once
// The game as a player meets it: the main scene template instantiated on an
// engine, whose start-up component then loads the catalogs, the level world
// and the first screen by itself. The windowed run, `--headless`, `--script`,
// the tests and the boot benchmark all start the game through this.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_instance.h"

namespace tempolane {

class Main;

class MainSession {
  public:
    static constexpr const char* kMainScene = "Assets/Prefabs/Main/MainScene.prefab";

    struct Choice {
        // The network probe's address; none: the settings file's.
        std::optional<std::string> probeAddress;
        // Waits for every pending asset load before each frame (headless runs).
        bool waitForLoads = true;
    };

    struct Opened {
        std::unique_ptr<MainSession> session;  // null on an error
        std::string error;
    };

    // Instantiates the main scene; its start-up runs from the first frame on.
    // `prepare` sees the engine before that (a window's screen size).
    static Opened Open(engine::EngineConfig config, const Choice& choice,
                       const std::function<void(engine::Engine&)>& prepare = {});

    MainSession(const MainSession&) = delete;
    MainSession& operator=(const MainSession&) = delete;
    ~MainSession();

    engine::Engine& engine() { return game_->engine(); }
    GameContext& context() { return game_->context(); }
    // The start-up component; null once it is gone.
    Main* main() const;
    uint64_t frames() const { return frames_; }

    void Step(float wallSeconds = 0.0f);
    // Runs frames until `done` holds or `limit` frames have run; whether it holds.
    bool RunUntil(const std::function<bool()>& done, int limit);

    // The names of the views shown now, bottom layer first.
    std::vector<std::string> ShownViews() const;
    bool Shows(const std::string& view) const;

  private:
    MainSession(engine::EngineConfig config, const Choice& choice);
    std::string SetUp();

    Choice choice_;
    std::unique_ptr<GameInstance> game_;
    uint64_t frames_ = 0;
};

}  // namespace tempolane
