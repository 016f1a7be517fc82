#include "core/game_context.h"

#include <cassert>

namespace tempolane {
namespace {
GameContext* g_current = nullptr;
}

GameContext::GameContext(engine::EngineConfig config)
    : previous_(g_current), engine_(std::make_unique<engine::Engine>(std::move(config))) {
    g_current = this;
}

GameContext::~GameContext() {
    // The scene goes first: its components may still call managers on the way out.
    engine_->scene().Clear();
    while (!owners_.empty()) owners_.pop_back();
    plain_.clear();
    engine_.reset();
    g_current = previous_;
}

GameContext& GameContext::Current() {
    assert(g_current && "no GameContext alive");
    return *g_current;
}

bool GameContext::Exists() {
    return g_current != nullptr;
}

}  // namespace tempolane
