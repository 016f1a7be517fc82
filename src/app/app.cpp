#include "app/app.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "app/autoplay.h"
#include "app/process_memory.h"
#include "app/windowed_run.h"
#include "app/game_instance.h"
#include "core/game_services.h"
#include "engine/log/log.h"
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

}  // namespace

namespace {

int RunAutoplayLines(const Options& options, const std::filesystem::path& assets) {
    auto playOne = [&](uint64_t song, std::vector<int>* shipped) {
        Options one = options;
        one.song = song;
        AutoplayRun run = RunAutoplay(one, assets);
        if (!run.error.empty()) {
            std::cerr << "tempolane: " << run.error << "\n";
            return false;
        }
        run.result.rssMb = PeakResidentMb();
        std::cout << run.result.ToJson() << std::endl;
        if (shipped) *shipped = run.shippedSongs;
        return true;
    };
    if (!options.allSongs) return playOne(options.song, nullptr) ? 0 : 3;
    // The first run reads the catalog; the others follow its order.
    std::vector<int> songs;
    if (!playOne(1, &songs)) return 3;
    for (int song : songs)
        if (song != 1 && !playOne(static_cast<uint64_t>(song), nullptr)) return 3;
    return 0;
}

int RunHeadless(const Options& options, const std::filesystem::path& executable) {
    GameInstance game(MakeEngineConfig(options, executable));
    engine::Engine& engine = game.engine();
    engine::Log::Info("assets: " + engine.assets().root().string());
    engine::Log::Info("player data: " + engine.prefs().file().string());
    if (!options.analyticsLog.empty()) BrisolSdk::SetAnalyticsLog(options.analyticsLog);
    RegisterViewComponents(engine.components());
    AddGameServices(engine.scene());
    BrisolSdk::Instance();
    uint64_t ran = engine.Run(options.frames.value_or(600));
    engine::Log::Info("ran " + std::to_string(ran) + " frames");
    return 0;
}

}  // namespace

int RunApp(const Options& options, const std::filesystem::path& executable) {
    const std::filesystem::path assets =
        options.assetsDir.empty() ? DefaultAssetsDir(executable) : options.assetsDir;
    const bool screenshot = !options.screenshot.empty();
    if (options.autoplay != AutoplayMode::Off && !screenshot)
        return RunAutoplayLines(options, assets);
    if (options.allSongs) {
        std::cerr << "tempolane: --song all plays under --autoplay only\n";
        return 2;
    }
    if (!options.headless || screenshot) {
        if (!options.analyticsLog.empty()) BrisolSdk::SetAnalyticsLog(options.analyticsLog);
        RunPaths paths{assets, options.dataDir.empty() ? DefaultDataDir() : options.dataDir};
        if (std::optional<int> code = RunWindowed(options, paths)) return *code;
        if (screenshot) {
            std::cerr << "tempolane: --screenshot needs a window with OpenGL ES 3, and none "
                         "opens here\n";
            return 3;
        }
        engine::Log::Warning("no window with OpenGL ES 3 here; running headless");
    }
    return RunHeadless(options, executable);
}

}  // namespace tempolane
