/*
 * Turns parsed options into one run of the program and its exit code. RunApp picks the first kind
 * of run that applies: song library, autoplay, a window, and last the headless loop, which also
 * serves when no window opens. Failures are printed to stderr and returned as 2 for a request that
 * cannot be carried out as given, 3 for a run that failed, and 4 for a script that did not pass.
 * The headless loop lets the script act before each frame and sends the quit event after the last
 * one.
 */
#include "app/app.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <optional>
#include <vector>

#include "app/app_lifecycle.h"
#include "app/autoplay.h"
#include "app/level_session.h"
#include "app/main_session.h"
#include "app/player_controls.h"
#include "app/script_runner.h"
#include "app/process_memory.h"
#include "app/run_settings.h"
#include "app/windowed_run.h"
#include "engine/log/log.h"
#if TEMPOLANE_HAS_IMPORTER
#include "importer/song_import.h"
#endif

namespace tempolane {

// A variable that is set but empty counts as unset, so an empty XDG_DATA_HOME with HOME=/root
// gives /root/.local/share/tempolane. With neither, the data goes to .tempolane under the working
// directory.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tempolane";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tempolane";
    return std::filesystem::current_path() / ".tempolane";
}

std::filesystem::path DefaultAssetsDir(const std::filesystem::path& executable) {
    // The error code overload keeps a path that cannot be resolved from throwing; the path is then
    // used as it was given. Resolving follows symbolic links, so /usr/bin/tempolane linked to
    // /opt/game/tempolane finds /opt/game/assets.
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
    // At this step the 600 frames of a default headless run are 10 seconds of game time.
    config.fixedStep = 1.0f / 60.0f;
    config.assetMounts = {ImportedSongsMount(options)};
    return config;
}

// Prints one JSON line per finished level, flushed at once, so lines already out stay valid when a
// later level fails and the result is 3. A levels option takes precedence over playing all songs.
int RunAutoplayLines(const Options& options, const std::filesystem::path& assets) {
    auto playOne = [&](uint64_t song, std::vector<int>* shipped) {
        // The options are copied because only the song differs between runs and the caller's are
        // const.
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
    // Song 1 has already been played to obtain this list, so it is skipped here. A list of 1, 2, 3
    // runs 2 and then 3, and the first failure ends the loop.
    for (int song : songs)
        if (song != 1 && !playOne(static_cast<uint64_t>(song), nullptr)) return 3;
    return 0;
}

// Needs a built engine for the asset root and the preferences file, so it is handed to
// MainSession::Open as a callback.
void LogPaths(const Options& options, engine::Engine& engine) {
    engine::Log::Info("assets: " + engine.assets().root().string());
    engine::Log::Info("player data: " + engine.prefs().file().string());
    OpenAnalyticsLog(options);
    OpenPlatformSim(options, engine);
}

}  // namespace

std::optional<std::vector<ScriptStep>> ReadScript(const std::filesystem::path& file,
                                                  std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "the script " + file.string() + " cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file puts the string stream in a failed state, but str() still returns an empty
    // string, so the parser decides what an empty script means.
    text << in.rdbuf();
    ParsedScript parsed = ParseScript(text.str());
    if (!parsed.error.empty()) {
        error = "the script " + file.string() + ", " + parsed.error;
        return std::nullopt;
    }
    // The explicit move matters: a member of a local is not moved implicitly on return, and the
    // steps would be copied.
    return std::move(parsed.steps);
}

int ScriptExitCode(const ScriptRunner& runner, const std::filesystem::path& file) {
    // Any status but Passed gives 4, including a script still Running because the frame limit or a
    // quit request ended the loop first.
    if (runner.status() == ScriptRunner::Status::Passed) {
        engine::Log::Info("script " + file.string() + ": every step passed");
        return 0;
    }
    std::cerr << "tempolane: " << file.string() << ":" << runner.failedLine() << ": "
              << runner.failure() << "\n";
    return 4;
}

namespace {

// The main scene on the null backends at a fixed step: boot, then whatever
// the script asks, or --frames frames (600 by default) of nobody playing.
int RunHeadless(const Options& options, const std::filesystem::path& executable) {
    // The script is read before the session opens, so an unreadable or malformed one returns 2
    // without starting the engine.
    std::optional<ScriptRunner> runner;
    if (!options.script.empty()) {
        std::string error;
        auto steps = ReadScript(options.script, error);
        if (!steps) {
            std::cerr << "tempolane: " << error << "\n";
            return 2;
        }
        runner.emplace(std::move(*steps), nullptr);
    }
    MainSession::Opened opened =
        MainSession::Open(MakeEngineConfig(options, executable), {options.networkProbe, true},
                          [&options](engine::Engine& engine) { LogPaths(options, engine); });
    if (!opened.session) {
        std::cerr << "tempolane: " << opened.error << "\n";
        return 3;
    }
    MainSession& session = *opened.session;
    SaveLatencySetting(options);
    engine::KeyInput& keys = session.engine().keys();
    session.engine().input().AddSource(
        std::make_shared<PlayerControls>(keys, session.engine().device()));
    // With a script the limit is in effect infinite and the script ends the run; an explicit frame
    // count overrides both defaults.
    const uint64_t frames = options.frames.value_or(runner ? UINT64_MAX : 600);
    uint64_t ran = 0;
    for (; ran < frames && !session.engine().quitRequested(); ++ran) {
        // The script acts before the step, so its input is in place for the frame about to run.
        // When it stops running, the loop breaks before that frame, which is not counted in ran.
        if (runner && runner->BeforeFrame(session, keys, session.engine().time().unscaledTime()) !=
                          ScriptRunner::Status::Running)
            break;
        session.Step();
    }
    engine::Log::Info("ran " + std::to_string(ran) + " frames");
    // The quit event saves the player's data, and is sent while the session is still alive.
    OnAppLifecycle(engine::Lifecycle::Quit);
    return runner ? ScriptExitCode(*runner, options.script) : 0;
}

// --import-song and --remove-song: one line on what was done or why not.
int RunSongLibrary(const Options& options) {
#if TEMPOLANE_HAS_IMPORTER
    importer::ImportResult result;
    // Removal wins when both a song to import and one to remove are given.
    if (options.removeSong) {
        result = importer::RemoveSong(ImportedSongsDir(options), *options.removeSong);
    } else {
        importer::ImportRequest request{options.importSong, options.importDifficulty,
                                        options.importTitle, options.importArtist,
                                        ImportedSongsDir(options)};
        result = importer::ImportSong(request);
    }
    (result.ok ? std::cout : std::cerr) << "tempolane: " << result.line << std::endl;
    return result.ok ? 0 : 3;
#else
    (void)options;
    std::cerr << "tempolane: this build cannot import songs\n";
    return 2;
#endif
}

}  // namespace

int RunApp(const Options& options, const std::filesystem::path& executable) {
    ReturnLargeBlocksWhenFreed();
    if (!options.importSong.empty() || options.removeSong) return RunSongLibrary(options);
    const std::filesystem::path assets =
        options.assetsDir.empty() ? DefaultAssetsDir(executable) : options.assetsDir;
    const bool screenshot = !options.screenshot.empty();
    // Autoplay with a screenshot passes over this branch, since the picture needs the windowed run
    // below.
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
    // A screenshot asks for a window even under --headless.
    if (!options.headless || screenshot) {
        RunPaths paths{assets, options.dataDir.empty() ? DefaultDataDir() : options.dataDir};
        // An empty result means that no window could be opened. A screenshot then fails, while
        // other runs go on headless.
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
