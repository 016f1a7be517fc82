#pragma once
// What the command line asks of every run that plays the game, windowed,
// headless or autoplay alike, applied once the run's game context exists.

#include "app/options.h"

namespace tempolane {

// --analytics-log: the facade of the current context writes its events there.
void OpenAnalyticsLog(const Options& options);

// --latency-ms: the player's latency setting, set and saved at once.
void SaveLatencySetting(const Options& options);

}  // namespace tempolane
