#pragma once
// What the command line asks of every run that plays the game, windowed,
// headless or autoplay alike, applied once the run's game context exists.

#include <filesystem>
#include <string>
#include <utility>

#include "app/options.h"
#include "engine/engine.h"

namespace tempolane {

// --analytics-log: the facade of the current context writes its events there.
void OpenAnalyticsLog(const Options& options);

// --platform-sim: puts the simulated host activity under the run, before the
// facade is first read; a file that cannot be read leaves the desktop fallbacks.
void OpenPlatformSim(const Options& options, engine::Engine& engine);

// --latency-ms: the player's latency setting, set and saved at once.
void SaveLatencySetting(const Options& options);

// The player's imported songs, read from the data folder (--data-dir or the
// user's) by every run, autoplay too: the catalog serves them at their prefix.
std::filesystem::path ImportedSongsDir(const Options& options);
std::pair<std::string, std::filesystem::path> ImportedSongsMount(const Options& options);

}  // namespace tempolane
