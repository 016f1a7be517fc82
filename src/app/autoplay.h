#pragma once
// Headless autoplay: sets a level up as a starter does (song, car, the HUD
// shown with a new start), then plays it through touches alone, a scripted
// finger that presses once to start and drags to steer, at a fixed step.

#include <cstdint>
#include <functional>
#include <map>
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
    // With --levels: what the result screen did and the balances after it.
    struct Balances {
        bool box = false;   // a reward box opened
        bool gift = false;  // the first-win gift ran
        int coin = 0;
        int note = 0;
        int fuel = 0;  // the selected car's
        std::map<int, int> cards;  // car id -> cards
    };
    std::optional<Balances> balances;
    // The process's peak resident memory so far, in MB; the line leaves it out when unset.
    std::optional<double> rssMb;

    // What the level controller hands the result screen.
    void SetOutcome(bool isWin, int score, int cur, int total, int coin);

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

// Plays `options.levels` levels in a row on one save, through the result
// screen as a player would: a win goes on to the next song, a loss replays,
// the revive offer is taken or declined by `options.revive`, reward screens
// are tapped through and an empty tank is filled by the refuel advert. Each
// level's line goes to `emit` once its result screen has settled. Returns the
// error that stopped the run, or "".
std::string RunAutoplayLevels(const Options& options, const std::filesystem::path& assetsDir,
                              const std::function<void(const AutoplayResult&)>& emit,
                              size_t assetWorkers = 2);

}  // namespace tempolane
