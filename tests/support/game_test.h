#pragma once
// A game context on real files: a fresh data folder and asset folder, and a
// scene holding the asset service and the task host, as the game's scene does.
// A fixture calls Restart() from its own constructor once its members are set.

#include <gtest/gtest.h>

#include <memory>

#include "app/game_instance.h"
#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "core/data_manager.h"
#include "core/game_services.h"
#include "support/temp_dir.h"

namespace testsupport {

class GameTest : public ::testing::Test {
  public:
    ~GameTest() override { context_.reset(); }

    // A new context on the same folders, like the game started again.
    void Restart() {
        context_.reset();
        engine::EngineConfig config;
        config.assetsDir = assets_.path();
        config.dataDir = data_.path();
        config.fixedStep = 1.0f / 60.0f;
        Configure(config);
        context_ = std::make_unique<tempolane::GameInstance>(std::move(config));
        tempolane::AddGameServices(engine().scene(), tempolane::UiEvents::Ignored);
        Started();
    }
    // Changes to the engine's settings before each start.
    virtual void Configure(engine::EngineConfig&) {}
    // Runs after each start, with the services in place.
    virtual void Started() {}

    engine::Engine& engine() { return context_->engine(); }
    tempolane::DataManager& store() { return tempolane::DataManager::Instance(); }
    // Steps until the catalog has nothing in flight and its answers have arrived.
    void Settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            engine().assets().WaitIdle();
            engine().Step();
        }
    }

    TempDir data_;
    TempDir assets_;
    std::unique_ptr<tempolane::GameInstance> context_;
};

}  // namespace testsupport
