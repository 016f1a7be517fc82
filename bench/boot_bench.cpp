// Booting the way the game does, with the asset workers it runs with: the
// main scene up to the home screen's first frame, phase by phase, and a level
// (LevelSession: catalogs, the level scene, the song, the HUD) up to its
// first level frame:
//   - headless (null devices), beside an engine that boots and runs one
//     frame with nothing in it;
//   - in a hidden 540x960 window with the OpenGL ES 3 device, beside the same
//     window cleared and presented once;
//   - as the game's own process, started afresh for each figure: its peak
//     resident memory over a level's first 30 s and its time from start to
//     the first drawn level frame, beside the bare window's process
//     (bare_window/main.cpp) doing only its clears and presents.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/level_session.h"
#include "app/main_session.h"
#include "core/data_manager.h"
#include "ui/boot/main.h"
#include "engine/engine.h"
#include "gl_window.h"

#ifdef TEMPOLANE_BENCH_GL
#include <GLES3/gl3.h>

#include "engine/gles/gles_device.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

engine::EngineConfig BootConfig() {
    engine::EngineConfig config;
    config.assetsDir = TEMPOLANE_BUILT_ASSETS;
    config.fixedStep = 1.0f / 60.0f;
    return config;
}

// The session is closed outside the timing: only the boot counts.
void OpenAndRunOneFrame(engine::EngineConfig config, benchmark::State& state) {
    auto opened = tempolane::LevelSession::Open(std::move(config), {1, 1, false});
    if (!opened.session) return state.SkipWithError(opened.error.c_str());
    opened.session->Step();
    state.PauseTiming();
    opened.session.reset();
    state.ResumeTiming();
}

void BM_HeadlessBootToFirstLevelFrame(benchmark::State& state) {
    for (auto _ : state) OpenAndRunOneFrame(BootConfig(), state);
}
BENCHMARK(BM_HeadlessBootToFirstLevelFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

// A returning player's data folder (the guide done), so boot ends on the home tab.
const std::filesystem::path& ReturningPlayer() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / "tempolane-bench-boot";
        std::filesystem::remove_all(dir);
        engine::EngineConfig config = BootConfig();
        config.dataDir = dir;
        tempolane::GameInstance game(std::move(config));
        tempolane::DataManager::Instance().SetData("guideId", 1);
        tempolane::DataManager::Instance().SaveData();
        return dir;
    }();
    return folder;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The main scene from its template to the first frame that shows the home
// tab, with the phases as counters (means over the runs): the scene made,
// the four catalogs in (the gate), the platform and remote configuration
// (behind their game-time second), and the home screen up (its half second).
// Game-time waits pass at the fixed step, so they cost frames, not seconds.
void BM_HeadlessBootToHomeFirstFrame(benchmark::State& state) {
    using Stage = tempolane::Main::Stage;
    double scene = 0, gate = 0, platform = 0, home = 0;
    for (auto _ : state) {
        engine::EngineConfig config = BootConfig();
        config.dataDir = ReturningPlayer();
        Clock::time_point from = Clock::now();
        auto opened = tempolane::MainSession::Open(std::move(config), {std::string(), true});
        if (!opened.session) return state.SkipWithError(opened.error.c_str());
        tempolane::MainSession& session = *opened.session;
        auto phase = [&](double& sum, const std::function<bool()>& done) {
            session.RunUntil(done, 2000);
            const Clock::time_point now = Clock::now();
            sum += Ms(now - from);
            from = now;
        };
        phase(scene, [] { return true; });
        tempolane::Main* main = session.main();
        phase(gate, [main] { return main->isInit; });
        phase(platform, [main] { return main->stage() >= Stage::Splitting; });
        phase(home, [&session] { return session.Shows("HomeView"); });
        if (!session.Shows("HomeView")) return state.SkipWithError("the home screen never showed");
        state.PauseTiming();
        opened.session.reset();
        state.ResumeTiming();
    }
    for (auto [name, sum] : {std::pair{"scene_ms", scene}, {"gate_ms", gate},
                             {"platform_ms", platform}, {"home_ms", home}})
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeadlessBootToHomeFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// Baseline: an engine on the same catalog that runs one empty frame.
void BM_HeadlessBootBaselineEmptyEngine(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = std::make_unique<engine::Engine>(BootConfig());
        engine->Step();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeadlessBootBaselineEmptyEngine)->Iterations(20)->Unit(benchmark::kMillisecond);

#ifdef TEMPOLANE_BENCH_GL
// The set-up, then its first level frame (where the textures are uploaded;
// the first run also compiles the shaders) as the counter "first_frame_ms",
// a mean over the runs. The CPU column is the main thread's own work.
void BM_WindowedLevelSetUp(benchmark::State& state) {
    if (!benchgl::GlWindow::Get().ok()) return state.SkipWithError("no OpenGL ES 3 context");
    double firstFrames = 0.0;
    for (auto _ : state) {
        engine::EngineConfig config = BootConfig();
        config.renderDevice = engine::CreateGlesDevice({benchgl::kWidth, benchgl::kHeight});
        auto opened = tempolane::LevelSession::Open(std::move(config), {1, 1, false});
        if (!opened.session) return state.SkipWithError(opened.error.c_str());
        const Clock::time_point start = Clock::now();
        opened.session->Step();
        glFinish();
        firstFrames += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        opened.session.reset();
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] =
        benchmark::Counter(firstFrames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowedLevelSetUp)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the window cleared and presented once.
void BM_WindowedBaselineClearAndPresent(benchmark::State& state) {
    if (!benchgl::GlWindow::Get().ok()) return state.SkipWithError("no OpenGL ES 3 context");
    for (auto _ : state) {
        glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(benchgl::GlWindow::Get().window);
    }
}
BENCHMARK(BM_WindowedBaselineClearAndPresent)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if defined(TEMPOLANE_GAME_BINARY) && defined(TEMPOLANE_BARE_WINDOW_BINARY)
// A child process's wall time, when it said its first frame was shown (the
// game and the bare window both log it), and its peak resident memory (VmHWM).
struct ChildRun {
    bool ok = false;
    double seconds = 0.0;
    double firstFrameSeconds = 0.0;
    double peakMb = 0.0;
};

constexpr std::string_view kFirstFrameLine = "the first frame is shown";

ChildRun RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    int output[2];
    if (pipe(output) != 0) return run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        close(output[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    std::string seen;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<size_t>(n));
        if (run.firstFrameSeconds == 0.0 && seen.find(kFirstFrameLine) != std::string::npos)
            run.firstFrameSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seen.size() > 2 * sizeof buffer) seen.erase(0, seen.size() - sizeof buffer);
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The game measured; TEMPOLANE_BENCH_GAME names another build's to compare.
std::string GameBinary() {
    const char* other = std::getenv("TEMPOLANE_BENCH_GAME");
    return other && *other ? other : TEMPOLANE_GAME_BINARY;
}

// Song 1 played by itself in the window at a fixed step to 30 s of level
// time (past its first colour gates), silently; a fresh data folder each time.
std::vector<std::string> LevelRun(bool multisampling, const std::string& extra) {
    const auto dir = std::filesystem::temp_directory_path() / "tempolane-bench-window";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> args{GameBinary(),     "--screenshot", (dir / "shot.png").string(),
                                  "--autoplay",     "--song",       "1",
                                  "--data-dir",     dir.string()};
    // The default smooths edges with the final pass's filter; 4x multisampling is the other choice.
    if (multisampling) args.insert(args.end(), {"--anti-aliasing", "msaa"});
    if (!extra.empty()) args.push_back(extra);
    return args;
}

// Times each run to its end, or to its first frame with `toFirstFrame`.
void RunChildren(benchmark::State& state, const std::vector<std::string>& args,
                 bool toFirstFrame = false) {
    if (!getenv("DISPLAY") && !tempolane::test::VirtualDisplay::Ensure())
        return state.SkipWithError("no display");
    double peak = 0.0;
    for (auto _ : state) {
        const ChildRun run = RunChild(args);
        if (!run.ok || (toFirstFrame && run.firstFrameSeconds == 0.0))
            return state.SkipWithError(("the child failed: " + args[0]).c_str());
        peak = std::max(peak, run.peakMb);
        state.SetIterationTime(toFirstFrame ? run.firstFrameSeconds : run.seconds);
    }
    state.counters["peak_mb"] = peak;
}

// Arg: 4x multisampling (1) or the default edge filter (0). 30 fps keeps the run short; the
// frame rate does not change what is loaded or drawn.
void BM_WindowedLevelPeakMemory(benchmark::State& state) {
    std::vector<std::string> args = LevelRun(state.range(0) != 0, "--fps=30");
    args.insert(args.end(), {"--at", "30"});
    RunChildren(state, args);
}
BENCHMARK(BM_WindowedLevelPeakMemory)
    ->ArgName("msaa")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Baseline: the bare window, cleared and presented for 600 frames.
void BM_WindowedBaselineBareWindowPeakMemory(benchmark::State& state) {
    RunChildren(state, {TEMPOLANE_BARE_WINDOW_BINARY, "600"});
}
BENCHMARK(BM_WindowedBaselineBareWindowPeakMemory)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Process start to the first level frame drawn and presented.
void BM_WindowedStartToFirstLevelFrame(benchmark::State& state) {
    RunChildren(state, LevelRun(state.range(0) != 0, "--frames=1"), true);
}
BENCHMARK(BM_WindowedStartToFirstLevelFrame)
    ->ArgName("msaa")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Baseline: the bare window's process to its first present.
void BM_WindowedBaselineBareWindowFirstFrame(benchmark::State& state) {
    RunChildren(state, {TEMPOLANE_BARE_WINDOW_BINARY, "1"}, true);
}
BENCHMARK(BM_WindowedBaselineBareWindowFirstFrame)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
#endif
#endif

}  // namespace
