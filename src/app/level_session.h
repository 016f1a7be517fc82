#pragma once
// One level set up the way the home screen sets it up: the game's services and
// UI root, the song and car lists, the level scene, the chosen song preloaded
// and the HUD shown with a new start. Autoplay and the windowed run both play
// through it; the caller chooses the devices through the engine config.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_instance.h"

namespace tempolane {

class GameManager;

// The game's services and its UI root (a canvas with the view manager under it).
void BuildGameScene(engine::Scene& scene);

class LevelSession {
  public:
    struct Choice {
        int song = 0;  // 0: the first song of the song order
        int car = 1;
        // Waits for every pending asset load before each frame, so a headless
        // run does not depend on how fast the loaders are.
        bool waitForLoads = true;
    };

    struct Opened {
        std::unique_ptr<LevelSession> session;  // null on an error
        std::string error;
    };

    // Builds the scene and runs frames until the level is ready to start.
    // `prepare` sees the engine before the first frame (the screen size of a window).
    static Opened Open(engine::EngineConfig config, const Choice& choice,
                       const std::function<void(engine::Engine&)>& prepare = {});

    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;
    ~LevelSession();

    engine::Engine& engine() { return game_->engine(); }
    GameContext& context() { return game_->context(); }
    // The level controller; null once the level scene is gone.
    GameManager* level() const;
    const Choice& choice() const { return choice_; }
    // Frames run since the session began, the set-up included.
    uint64_t frames() const { return frames_; }

    // The songs of the catalog that have a chart, in its order.
    std::vector<int> ShippedSongs() const;

    // Runs one frame that lasted `wallSeconds` (ignored under a fixed step).
    void Step(float wallSeconds = 0.0f);

  private:
    LevelSession(engine::EngineConfig config, const Choice& choice);
    std::string SetUp();
    // Runs frames until `done` holds or the set-up frame limit is reached.
    template <typename Done>
    bool RunUntil(Done done);

    Choice choice_;
    std::unique_ptr<GameInstance> game_;
    uint64_t frames_ = 0;
};

}  // namespace tempolane
