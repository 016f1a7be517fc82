#include "app/autoplay.h"

#include <algorithm>
#include <cstdio>

#include "app/autoplay_finger.h"
#include "app/level_session.h"
#include "app/run_settings.h"
#include "core/event_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/level_hud.h"
#include "game/level/level_result.h"

namespace tempolane {

namespace {

constexpr int kSetUpFrameLimit = 3000;
constexpr float kOvertimeSeconds = 30.0f;

}  // namespace

std::string AutoplayResult::ToJson() const {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "{\"song\":%d,\"car\":%d,\"seed\":%llu,\"fps\":%d,\"win\":%s,\"stars\":%d,"
                  "\"score\":%d,\"hits\":%d,\"total\":%d,\"coins\":%d,\"hearts\":%d,\"misses\":%d,"
                  "\"level_time\":%.2f,\"frames\":%llu",
                  song, car, static_cast<unsigned long long>(seed), fps, win ? "true" : "false",
                  stars, score, hits, total, coins, hearts, misses, static_cast<double>(levelTime),
                  static_cast<unsigned long long>(frames));
    std::string line = buffer;
    if (rssMb) {
        std::snprintf(buffer, sizeof buffer, ",\"rss_mb\":%.1f", *rssMb);
        line += buffer;
    }
    return line + "}";
}

AutoplayRun RunAutoplay(const Options& options, const std::filesystem::path& assetsDir,
                        size_t assetWorkers) {
    AutoplayRun run;
    AutoplayResult& result = run.result;
    result.song = static_cast<int>(options.song);
    result.car = static_cast<int>(options.car);
    result.seed = options.seed;
    result.fps = static_cast<int>(options.fps);
    const float step = 1.0f / static_cast<float>(options.fps);

    engine::EngineConfig config;
    config.assetsDir = assetsDir;
    config.dataDir = options.dataDir;  // empty: the player's data stay untouched, in memory
    config.seed = options.seed;
    config.fixedStep = step;
    config.assetWorkers = assetWorkers;
    config.assetMounts = {ImportedSongsMount(options)};
    // Declared before the session, so that nothing its teardown sends can reach them dangling.
    int misses = 0;
    bool over = false;
    LevelSession::Opened opened =
        LevelSession::Open(std::move(config), {result.song, result.car, true},
                           [&options](engine::Engine& engine) {
                               OpenAnalyticsLog(options);
                               OpenPlatformSim(options, engine);
                           });
    if (!opened.session) {
        run.error = opened.error;
        return run;
    }
    LevelSession& session = *opened.session;
    result.song = session.choice().song;
    run.shippedSongs = session.ShippedSongs();

    auto finger = MakeAutoplayFinger(options.autoplay);
    finger->SetStep(engine::Time::StepOf(step));
    session.engine().input().AddSource(finger);
    command::Listen(nullptr, [&misses](const LevelCommand& command) {
        if (command.kind == Command::Miss) ++misses;
    });
    LevelScreens& screens = LevelScreens::Instance();
    // The revive offer is not built yet: it is declined, and the run ends at the result.
    screens.showRevive = nullptr;
    screens.showResult = [&](bool isWin, int score, int cur, int total, int coin) {
        over = true;
        result.win = isWin;
        result.score = score;
        result.hits = cur;
        result.total = total;
        result.coins = coin;
        result.stars = isWin ? level::StarsFor(cur, total) : 0;
    };

    // By the level's own length (a song without audio lasts as long as its
    // chart), read again each frame: the level is set up in the first frames.
    const uint64_t first = session.frames();
    auto limit = [&session, first, step] {
        GameManager* level = session.level();
        const float length = std::max(level ? level->levelLength() : 0.0f, 1.0f);
        return first + static_cast<uint64_t>((length + kOvertimeSeconds) / step) + kSetUpFrameLimit;
    };
    while (!over && session.frames() < limit()) session.Step();
    result.frames = session.frames();
    if (!over) {
        run.error = "the level did not end";
        return run;
    }
    if (GameManager* ended = session.level()) {
        result.hearts = ended->hp;
        result.levelTime = ended->startTime;
    }
    result.misses = misses;
    return run;
}

}  // namespace tempolane
