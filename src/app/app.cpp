#include "app/app.h"

#include <cstdlib>
#include <iostream>

#include "engine/engine.h"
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

int RunApp(const Options& options, const std::filesystem::path& executable) {
    if (!options.headless) {
        engine::Log::Warning("no window backend in this build yet; running headless");
    }
    engine::EngineConfig config;
    config.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir(executable) : options.assetsDir;
    config.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    config.seed = options.seed;
    config.fixedStep = 1.0f / 60.0f;
    engine::Engine engine(std::move(config));
    uint64_t frames = options.frames.value_or(600);
    uint64_t ran = engine.Run(frames);
    engine::Log::Info("ran " + std::to_string(ran) + " frames");
    return 0;
}

}  // namespace tempolane
