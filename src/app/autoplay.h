#pragma once
// Headless autoplay: sets a level up as a starter does (song, car, the HUD
// shown with a new start), then plays it through touches alone, a scripted
// finger that presses once to start and drags to steer, at a fixed step.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/assets/asset_catalog.h"

namespace tempolane {

struct AutoplayResult {
    int song = 0;
    int car = 0;
    uint64_t seed = 1;
    int fps = 120;
    bool win = false;
    int stars = 0;
    int score = 0;
    int hits = 0;
    int total = 0;
    int coins = 0;
    int hearts = 0;
    int misses = 0;
    float levelTime = 0.0f;
    uint64_t frames = 0;
    // The process's peak resident memory so far, in MB; the line leaves it out when unset.
    std::optional<double> rssMb;

    // {"song":1,"car":1,...,"frames":7324[,"rss_mb":182.4]} on one line.
    std::string ToJson() const;
};

struct AutoplayRun {
    std::string error;  // empty when the level was played to its result
    AutoplayResult result;
    // The songs of the catalog with a chart, in order (empty when it did not load).
    std::vector<int> shippedSongs;
};

// Plays one level. `assetWorkers` 0 loads inside each request; the outcome does
// not depend on it, because the run waits for every load before each frame.
AutoplayRun RunAutoplay(const Options& options, const std::filesystem::path& assetsDir,
                        size_t assetWorkers = engine::AssetCatalog::kDefaultWorkers);

}  // namespace tempolane
