#pragma once
// Command-line options of tempolane. Every option is one row of the table in
// options.cpp, which also produces the --help text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/render_settings.h"

namespace tempolane {

enum class AutoplayMode { Off = 0, Careful = 1, Reckless = 2, Idle = 3 };

// --window WxH, in the window's own (not the high-DPI drawable's) pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct Options {
    bool showHelp = false;
    bool showVersion = false;
    bool headless = false;
    std::optional<uint64_t> frames;   // stop after this many frames
    std::filesystem::path assetsDir;  // empty: the catalog next to the executable
    std::filesystem::path dataDir;    // empty: the user's data folder
    uint64_t seed = 1;
    AutoplayMode autoplay = AutoplayMode::Off;
    uint64_t song = 0;      // 0: the first song of the song order
    bool allSongs = false;  // --song all: every shipped song in turn (with --autoplay)
    uint64_t car = 1;
    uint64_t fps = 120;
    std::optional<uint64_t> levels;      // --levels N: autoplay goes on through the result screens
    bool revive = false;                 // --revive yes|no: whether autoplay takes the revive offer
    std::filesystem::path screenshot;    // non-empty: write the frame at `at` there and exit
    double at = 5.0;                     // level-clock seconds of the screenshot
    std::filesystem::path fpsLog;        // non-empty: one line of timings per frame
    std::optional<int> latencyMs;        // sets and saves the player's latency setting
    // How edges are smoothed: the edge filter, 4x multisampling where the driver offers it, or not.
    engine::AntiAliasing antiAliasing = engine::AntiAliasing::EdgeFilter;
    bool glow = true;                    // the glow of bright parts
    std::filesystem::path analyticsLog;  // empty: analytics events are dropped without a bridge
    std::filesystem::path platformSim;   // non-empty: a simulated host activity described there
    std::optional<WindowSize> window;    // none: the window's default portrait size
    // Songs of the player's own: import one, or remove one, and exit.
    std::filesystem::path importSong;
    std::string importDifficulty = "easy";
    std::string importTitle, importArtist;
    std::optional<int> removeSong;
    std::filesystem::path script;        // non-empty: run these steps against the game
    std::optional<std::string> networkProbe;  // none: the settings file's address
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();
std::string UsageLine();

}  // namespace tempolane
