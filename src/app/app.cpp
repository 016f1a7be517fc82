#include "app/app.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "app/app_lifecycle.h"
#include "app/autoplay.h"
#include "app/level_session.h"
#include "app/process_memory.h"
#include "app/run_settings.h"
#include "app/windowed_run.h"
#include "engine/log/log.h"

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
    if (options.levels) {
        std::string error = RunAutoplayLevels(options, assets, [](const AutoplayResult& result) {
            AutoplayResult line = result;
            line.rssMb = PeakResidentMb();
            std::cout << line.ToJson() << std::endl;
        });
        if (error.empty()) return 0;
        std::cerr << "tempolane: " << error << "\n";
        return 3;
    }
    if (!options.allSongs) return playOne(options.song, nullptr) ? 0 : 3;
    // The first run reads the catalog; the others follow its order.
    std::vector<int> songs;
    if (!playOne(1, &songs)) return 3;
    for (int song : songs)
        if (song != 1 && !playOne(static_cast<uint64_t>(song), nullptr)) return 3;
    return 0;
}

// The level the window would show, on the null backends at a fixed step, for
// --frames frames (600 by default); nobody touches it, so it waits for its start.
int RunHeadless(const Options& options, const std::filesystem::path& executable) {
    LevelSession::Opened opened =
        LevelSession::Open(MakeEngineConfig(options, executable),
                           {static_cast<int>(options.song), static_cast<int>(options.car), true},
                           [&options](engine::Engine& engine) {
                               engine::Log::Info("assets: " + engine.assets().root().string());
                               engine::Log::Info("player data: " + engine.prefs().file().string());
                               OpenAnalyticsLog(options);
                           });
    if (!opened.session) {
        std::cerr << "tempolane: " << opened.error << "\n";
        return 3;
    }
    LevelSession& session = *opened.session;
    SaveLatencySetting(options);
    const uint64_t frames = options.frames.value_or(600);
    for (uint64_t i = 0; i < frames && !session.engine().quitRequested(); ++i) session.Step();
    engine::Log::Info("ran " + std::to_string(frames) + " frames");
    OnAppLifecycle(engine::Lifecycle::Quit);
    return 0;
}

}  // namespace

int RunApp(const Options& options, const std::filesystem::path& executable) {
    const std::filesystem::path assets =
        options.assetsDir.empty() ? DefaultAssetsDir(executable) : options.assetsDir;
    const bool screenshot = !options.screenshot.empty();
    if (options.autoplay != AutoplayMode::Off && !screenshot) {
        // Autoplay keeps the player's data as they are (in memory without --data-dir).
        if (options.latencyMs) {
            std::cerr << "tempolane: --latency-ms is the player's setting and is not saved by "
                         "a headless --autoplay run; set it in a run that opens the level\n";
            return 2;
        }
        return RunAutoplayLines(options, assets);
    }
    if (options.allSongs) {
        std::cerr << "tempolane: --song all plays under --autoplay only\n";
        return 2;
    }
    if (!options.headless || screenshot) {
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
