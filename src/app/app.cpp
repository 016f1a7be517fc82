#include "app/app.h"

#include <cstdlib>
#include <iostream>

#include "app/autoplay.h"
#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "core/game_context.h"
#include "engine/log/log.h"
#include "engine/ui/event_system.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/view_components.h"

namespace tempolane {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tempolane";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tempolane";
    return std::filesystem::current_path() / ".tempolane";
}

std::filesystem::path DefaultAssetsDir(const std::filesystem::path& executable) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(executable, ec);
    return (ec ? executable : resolved).parent_path() / "assets";
}

namespace {

engine::EngineConfig MakeEngineConfig(const Options& options,
                                      const std::filesystem::path& executable) {
    engine::EngineConfig config;
    config.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir(executable) : options.assetsDir;
    config.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    config.seed = options.seed;
    config.fixedStep = 1.0f / 60.0f;
    return config;
}

// The services that the game's scene holds from the start.
void BuildServices(GameContext& context) {
    engine::GameObject* services = context.engine().scene().CreateObject("Services");
    services->AddComponent<AssetManager>();
    services->AddComponent<CoroutineManager>();
    services->AddComponent<engine::EventSystem>();
}

}  // namespace

int RunApp(const Options& options, const std::filesystem::path& executable) {
    if (options.autoplay != AutoplayMode::Off) {
        std::filesystem::path assets =
            options.assetsDir.empty() ? DefaultAssetsDir(executable) : options.assetsDir;
        AutoplayRun run = RunAutoplay(options, assets);
        if (!run.error.empty()) {
            std::cerr << "tempolane: " << run.error << "\n";
            return 3;
        }
        std::cout << run.result.ToJson() << std::endl;
        return 0;
    }
    if (!options.headless)
        engine::Log::Warning("no window backend in this build yet; running headless");
    GameContext context(MakeEngineConfig(options, executable));
    engine::Log::Info("assets: " + context.engine().assets().root().string());
    engine::Log::Info("player data: " + context.engine().prefs().file().string());
    if (!options.analyticsLog.empty()) BrisolSdk::SetAnalyticsLog(options.analyticsLog);
    RegisterViewComponents(context.engine().components());
    BuildServices(context);
    BrisolSdk::Instance();
    uint64_t ran = context.engine().Run(options.frames.value_or(600));
    engine::Log::Info("ran " + std::to_string(ran) + " frames");
    return 0;
}

}  // namespace tempolane
