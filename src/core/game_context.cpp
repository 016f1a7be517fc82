#include "core/game_context.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log/log.h"

namespace tempolane {
namespace {
// Live contexts in creation order; the last one is current.
std::vector<GameContext*>& Live() {
    static std::vector<GameContext*> live;
    return live;
}
}  // namespace

GameContext::GameContext(engine::Scene& scene) : scene_(scene) {
    Live().push_back(this);
}

GameContext::~GameContext() {
    // The scene goes first: its components may still call managers on the way out.
    scene_.Clear();
    while (!owners_.empty()) owners_.pop_back();
    plain_.clear();
    auto& live = Live();
    if (live.empty() || live.back() != this)
        engine::Log::Error(
            "GameContext: destroyed before a context made after it; contexts must end in "
            "reverse order of creation (the newer one stays current)");
    std::erase(live, this);
}

GameContext& GameContext::Current() {
    auto& live = Live();
    if (live.empty()) {
        // Every caller would dereference nothing; a clear stop beats a crash somewhere later.
        engine::Log::Error(
            "GameContext::Current: no game context is alive; make a GameContext (the level "
            "session or the headless run does) before reaching a manager");
        std::abort();
    }
    return *live.back();
}

bool GameContext::Exists() {
    return !Live().empty();
}

}  // namespace tempolane
