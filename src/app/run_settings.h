#pragma once
// What the command line asks of every run that plays the game, windowed,
// headless or autoplay alike, applied once the run's game context exists.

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

}  // namespace tempolane
