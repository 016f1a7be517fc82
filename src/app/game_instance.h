#pragma once
// One run of the game: the engine and, over its scene, the game's context. The
// app, its level sessions, the benchmarks and the tests all start the game
// through this, so only the app layer knows the engine.

#include "core/game_context.h"
#include "engine/engine.h"

namespace tempolane {

class GameInstance {
  public:
    explicit GameInstance(engine::EngineConfig config = {})
        : engine_(std::move(config)), context_(engine_.scene()) {}
    GameInstance(const GameInstance&) = delete;
    GameInstance& operator=(const GameInstance&) = delete;

    engine::Engine& engine() { return engine_; }
    GameContext& context() { return context_; }

  private:
    // The context goes first: it clears the scene and drops the managers while
    // the engine's services still exist.
    engine::Engine engine_;
    GameContext context_;
};

}  // namespace tempolane
