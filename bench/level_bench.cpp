// The rhythm level on the shipped level scene with null backends: one running
// frame with a long chart placed and the road built, the note sweeps alone at
// 5,000 entries, placing long charts, and a whole autoplay run of the longest
// shipped song. Each sits beside its baseline: the same work done the plain way
// (every placed object walked each frame), an empty scene's frame, or the same
// number of bare objects made.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "alloc_count.h"
#include "app/autoplay.h"
#include "app/game_instance.h"
#include "core/game_services.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "game/level/level_components.h"
#include "game/level/note_manager.h"
#include "game/level/player.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"

namespace {

using tempolane::GameInstance;
using tempolane::NoteConfig;
using tempolane::NoteData;

constexpr float kStep = 1.0f / 120.0f;

// A chart of `entries` entries, rows of one to three keys with traps and coins
// between them, eight entries a second.
NoteConfig LongChart(int entries) {
    NoteConfig chart;
    const char* shapes[][3] = {{"Key", nullptr, nullptr},
                               {"Key", "Key", nullptr},
                               {"Key", "Trap", nullptr},
                               {"Key", "Key", "Key"},
                               {"Coin", "Key", nullptr}};
    float time = 1000.0f;
    int placed = 0;
    for (int row = 0; placed < entries; ++row) {
        std::vector<NoteData> group;
        for (const char* key : shapes[row % 5])
            if (key && placed < entries) {
                group.push_back({time, key});
                ++placed;
            }
        chart.infoList.push_back(group);
        time += 125.0f * static_cast<float>(group.size());
    }
    return chart;
}

// A game on the built catalog with the level scene in it, song 1 carrying `chart`.
class Level {
  public:
    explicit Level(const NoteConfig& chart) {
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = kStep;
        config.assetWorkers = 0;
        context_ = std::make_unique<GameInstance>(std::move(config));
        engine::Engine& engine = context_->engine();
        tempolane::RegisterLevelComponents(engine.components());
        tempolane::AddGameServices(engine.scene(), tempolane::UiEvents::Ignored);
        int loaded = 0;
        tempolane::MusicManager::Instance().Init([&loaded] { ++loaded; });
        tempolane::CarManager::Instance().Init([&loaded] { ++loaded; });
        for (int i = 0; i < 20 && loaded < 2; ++i) engine.Step();
        std::shared_ptr<const engine::Template> scene;
        engine.assets().LoadTemplate("Assets/Prefabs/Level/LevelScene.prefab",
                                     [&scene](auto t) { scene = std::move(t); });
        engine.Step();
        scene->Instantiate(engine);
        tempolane::MusicManager::Instance().GetMusicData(1)->noteConfig = std::make_shared<const tempolane::NoteConfig>(chart);
        tempolane::Global& global = tempolane::Global::Instance();
        global.musicId = 1;
        global.selectCarId = 1;
        global.isPause = false;
        level().gameObject()->SetActive(true);
        level().Init();
        Frames(15);
    }

    tempolane::GameManager& level() { return *tempolane::GameManager::instance(); }
    engine::Engine& engine() { return context_->engine(); }

    // Starts the level and drives until the car is `seconds` into it.
    void RunInto(float seconds) {
        engine().input().Press(0, {500.0f, 500.0f});
        Frames(1);
        while (!tempolane::Global::Instance().isGaming) Frames(1);
        Frames(static_cast<int>(seconds / kStep));
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine().Step();
    }

  private:
    std::unique_ptr<GameInstance> context_;
};

// One running frame with 2,000 or 5,000 entries placed; plain:1 walks every object.
void BM_LevelFrame(benchmark::State& state) {
    Level level(LongChart(static_cast<int>(state.range(0))));
    level.level().noteMgr->plainSweeps = state.range(1) != 0;
    level.RunInto(20.0f);
    for (auto _ : state) level.engine().Step();
    state.counters["notes"] = static_cast<double>(level.level().noteMgr->noteCount());
}
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"entries", "plain"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// The frame's note sweeps alone (window and removal, then the bend), 5,000 entries.
void BM_NoteSweeps(benchmark::State& state) {
    Level level(LongChart(static_cast<int>(state.range(0))));
    tempolane::NoteManager& notes = *level.level().noteMgr;
    notes.plainSweeps = state.range(1) != 0;
    level.RunInto(20.0f);
    tempolane::Player& player = *level.level().player;
    float z = player.transform().position().z;
    float bend = 0.0f;
    for (auto _ : state) {
        z += 70.0f * kStep;
        bend += 0.001f;
        notes.RefreshNotesActive({0.0f, 0.0f, z});
        notes.targetHorizontal = bend;
        notes.RefreshWinding();
    }
}
BENCHMARK(BM_NoteSweeps)
    ->ArgNames({"entries", "plain"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// Placing a whole chart (the old one's rows are cleared between runs).
void BM_PlaceChart(benchmark::State& state) {
    Level level(LongChart(10));
    NoteConfig chart = LongChart(static_cast<int>(state.range(0)));
    tempolane::NoteManager& notes = *level.level().noteMgr;
    for (auto _ : state) {
        notes.Reset(chart);
        state.PauseTiming();
        level.engine().scene().FlushDestroyed();
        state.ResumeTiming();
    }
    state.counters["placed"] = static_cast<double>(notes.noteCount());
}
BENCHMARK(BM_PlaceChart)->Arg(5000)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Baseline: as many bare objects made under one parent.
void BM_PlaceChartBaseline(benchmark::State& state) {
    Level level(LongChart(10));
    engine::Scene& scene = level.engine().scene();
    engine::GameObject* holder = scene.CreateObject("Holder");
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) scene.CreateObject("Note", holder);
        state.PauseTiming();
        for (engine::GameObject* child : holder->children()) scene.Destroy(child);
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaceChartBaseline)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A whole autoplay run of the longest shipped song (Paper Lanterns, 122 s), at
// 120 fps and at 10 fps, whose frames each run 12 steps: a slow frame rate costs
// as much simulation as 120 fps and no more.
void BM_AutoplayLongestSong(benchmark::State& state) {
    tempolane::Options options;
    options.headless = true;
    options.autoplay = tempolane::AutoplayMode::Careful;
    options.song = 3;
    options.fps = static_cast<uint64_t>(state.range(0));
    uint64_t frames = 0;
    for (auto _ : state) {
        tempolane::AutoplayRun run = tempolane::RunAutoplay(options, TEMPOLANE_BUILT_ASSETS, 2);
        frames = run.result.frames;
        if (!run.error.empty()) state.SkipWithError(run.error.c_str());
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["simulated_fps"] = benchmark::Counter(
        static_cast<double>(frames) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayLongestSong)
    ->ArgName("fps")
    ->Arg(120)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Baseline: the same number of frames of the scene with the level set up but idle.
void BM_AutoplayBaselineIdleFrames(benchmark::State& state) {
    Level level(LongChart(100));
    for (auto _ : state) level.Frames(14868);
    state.counters["simulated_fps"] =
        benchmark::Counter(14868.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayBaselineIdleFrames)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Setting a level up: placing a chart and its first running frame, in which the
// window first hides what is far from the car. "first_frame_ms" is that frame alone.
void BM_LevelSetUp(benchmark::State& state) {
    Level level(LongChart(10));
    NoteConfig chart = LongChart(static_cast<int>(state.range(0)));
    tempolane::NoteManager& notes = *level.level().noteMgr;
    double firstFrame = 0.0;
    size_t placed = 0;
    int64_t held = 0;  // heap bytes the long chart holds beyond the short one
    for (auto _ : state) {
        const int64_t before = tempolane::bench::LiveHeapBytes();
        notes.Reset(chart);
        placed = notes.noteCount();
        auto start = std::chrono::steady_clock::now();
        level.engine().Step();
        notes.RefreshNotesActive(engine::Vec3(0.0f));
        firstFrame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                start)
                          .count();
        held = tempolane::bench::LiveHeapBytes() - before;
        state.PauseTiming();
        notes.Reset(LongChart(10));
        level.engine().Step();
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] = firstFrame / static_cast<double>(state.iterations());
    state.counters["placed"] = static_cast<double>(placed);
    state.counters["bytes_per_entry"] =
        static_cast<double>(held) / static_cast<double>(std::max<size_t>(placed, 1));
}
BENCHMARK(BM_LevelSetUp)->Arg(5000)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Heap a level holds per placed entry once it is set up from its song's chart
// (what it places, and any copy of the chart it keeps), beside the heap of the
// parsed chart itself, which the music catalog holds.
void BM_LevelHeapPerEntry(benchmark::State& state) {
    Level level(LongChart(10));
    const int64_t beforeChart = tempolane::bench::LiveHeapBytes();
    auto chart = std::make_shared<const NoteConfig>(LongChart(static_cast<int>(state.range(0))));
    const int64_t chartBytes = tempolane::bench::LiveHeapBytes() - beforeChart;
    auto small = std::make_shared<const NoteConfig>(LongChart(10));
    tempolane::MusicData& song = *tempolane::MusicManager::Instance().GetMusicData(1);
    size_t placed = 0;
    int64_t held = 0;
    for (auto _ : state) {
        song.noteConfig = chart;
        const int64_t before = tempolane::bench::LiveHeapBytes();
        level.level().Reset();
        level.engine().Step();
        held = tempolane::bench::LiveHeapBytes() - before;
        placed = level.level().noteMgr->noteCount();
        state.PauseTiming();
        song.noteConfig = small;
        level.level().Reset();
        level.engine().Step();
        state.ResumeTiming();
    }
    const auto entries = static_cast<double>(std::max<size_t>(placed, 1));
    state.counters["bytes_per_entry"] = static_cast<double>(held) / entries;
    state.counters["chart_bytes_per_entry"] = static_cast<double>(chartBytes) / entries;
}
BENCHMARK(BM_LevelHeapPerEntry)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Rows as the chart makes them: an object under one parent with a note under it.
void MakeRows(engine::Scene& scene, engine::GameObject* holder, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        scene.CreateObject("Note", scene.CreateObject("Row", holder));
}

// Tearing down 10,000 rows of one parent in one frame, beside making them.
void BM_TeardownRows(benchmark::State& state) {
    Level level(LongChart(10));
    engine::Scene& scene = level.engine().scene();
    engine::GameObject* holder = scene.CreateObject("Holder");
    for (auto _ : state) {
        state.PauseTiming();
        MakeRows(scene, holder, state.range(0));
        state.ResumeTiming();
        for (size_t i = 0; i < holder->childCount(); ++i) scene.Destroy(holder->child(i));
        scene.FlushDestroyed();
    }
}
BENCHMARK(BM_TeardownRows)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_TeardownRowsBaselineMake(benchmark::State& state) {
    Level level(LongChart(10));
    engine::Scene& scene = level.engine().scene();
    engine::GameObject* holder = scene.CreateObject("Holder");
    for (auto _ : state) {
        MakeRows(scene, holder, state.range(0));
        state.PauseTiming();
        for (size_t i = 0; i < holder->childCount(); ++i) scene.Destroy(holder->child(i));
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TeardownRowsBaselineMake)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Running frames 20 s into a level while rows pass the car and are removed, with
// 34,000 entries placed beside 2,000: p95 of single frames, in microseconds.
void BM_LevelFrameRemovingRows(benchmark::State& state) {
    Level level(LongChart(static_cast<int>(state.range(0))));
    level.RunInto(20.0f);
    std::vector<double> frames;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        level.engine().Step();
        frames.push_back(std::chrono::duration<double, std::micro>(
                             std::chrono::steady_clock::now() - start)
                             .count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p95_us"] = frames[frames.size() * 95 / 100];
    state.counters["max_us"] = frames.back();
}
BENCHMARK(BM_LevelFrameRemovingRows)
    ->ArgName("entries")
    ->Arg(2000)
    ->Arg(34000)
    ->Iterations(2400)
    ->Unit(benchmark::kMicrosecond);

// The longest shipped chart's length with a colour gate every 40 rows, as
// songs have them, and no traps: the car does not steer, and the level must
// run to its end.
NoteConfig GatedChart() {
    NoteConfig chart = LongChart(1000);
    for (size_t row = 20; row < chart.infoList.size(); row += 40)
        chart.infoList[row].push_back({chart.infoList[row].front().time, "Change"});
    for (auto& row : chart.infoList)
        for (NoteData& entry : row)
            if (entry.pressKey == "Trap") entry.pressKey = "Coin";
    return chart;
}

// Allocations a frame over a whole running level of the longest shipped chart
// with a finger held down, beside the idle frames of the level before its start.
size_t ShownRows(Level& level) {
    const engine::GameObject* rows = level.level().noteMgr->parent.get();
    size_t shown = 0;
    for (size_t i = 0; rows && i < rows->childCount(); ++i) shown += rows->child(i)->activeSelf();
    return shown;
}

void BM_LevelAllocationsPerFrame(benchmark::State& state) {
    const bool running = state.range(0) != 0;
    uint64_t allocs = 0;
    uint64_t frames = 0;
    uint64_t worst = 0;
    uint64_t allocating = 0;  // frames that allocated at all (hits, removals, effects)
    size_t mostRowsShown = 0;  // the scene walks every shown row each frame
    const NoteConfig chart = GatedChart();
    for (auto _ : state) {
        Level level(chart);
        if (running) level.RunInto(1.0f);
        tempolane::bench::TraceAllocations(tempolane::bench::AllocationTraceRequested());
        while (!running || tempolane::Global::Instance().isGaming) {
            uint64_t before = tempolane::bench::AllocationCount();
            level.engine().Step();
            uint64_t made = tempolane::bench::AllocationCount() - before;
            allocs += made;
            worst = std::max(worst, made);
            if (made != 0 && tempolane::bench::AllocationTraceRequested())
                std::fprintf(stderr, "-- frame %llu made %llu --\n",
                             static_cast<unsigned long long>(frames),
                             static_cast<unsigned long long>(made));
            allocating += made != 0 ? 1 : 0;
            mostRowsShown = std::max(mostRowsShown, ShownRows(level));
            if (++frames >= 12000) break;
        }
        tempolane::bench::TraceAllocations(false);
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["most_in_a_frame"] = static_cast<double>(worst);
    state.counters["allocating_frames"] = static_cast<double>(allocating);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["most_rows_shown"] = static_cast<double>(mostRowsShown);
    // The goal is none; the label says so at a glance, and where to look otherwise.
    state.SetLabel(allocating == 0 ? "no frame allocates"
                                   : "frames allocate: TEMPOLANE_ALLOC_TRACE=1 lists their calls");
}
// This thread's CPU time in microseconds: on a shared machine a frame's wall
// time holds whatever ran in between, its CPU time only the frame's own work.
double ThreadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// What a frame costs (CPU time) within half a second of a colour gate beside
// the other frames of the same run (the baseline), over a whole running level
// headless: median, p99 and max in microseconds, and the gate frames themselves.
void BM_LevelGateFrames(benchmark::State& state) {
    const NoteConfig chart = GatedChart();
    constexpr int kNear = static_cast<int>(0.5f / kStep);
    std::vector<double> costs;
    std::vector<size_t> gates;
    for (auto _ : state) {
        Level level(chart);
        level.RunInto(1.0f);
        const tempolane::Global& global = tempolane::Global::Instance();
        costs.reserve(20000);
        while (global.isGaming && costs.size() < 20000) {
            const int colour = global.nowColor;
            const double start = ThreadCpuMicros();
            level.engine().Step();
            costs.push_back(ThreadCpuMicros() - start);
            if (global.nowColor != colour) gates.push_back(costs.size() - 1);
        }
    }
    std::vector<double> near, rest, at;
    for (size_t frame = 0; frame < costs.size(); ++frame) {
        bool close = false;
        for (size_t gate : gates) {
            close = close || std::abs(static_cast<long>(frame) - static_cast<long>(gate)) <= kNear;
            if (gate == frame) at.push_back(costs[frame]);
        }
        (close ? near : rest).push_back(costs[frame]);
    }
    auto report = [&state](const char* name, std::vector<double> values) {
        if (values.empty()) return;
        std::sort(values.begin(), values.end());
        const std::string prefix(name);
        state.counters[prefix + "_median_us"] = values[values.size() / 2];
        state.counters[prefix + "_p99_us"] = values[values.size() * 99 / 100];
        state.counters[prefix + "_max_us"] = values.back();
    };
    report("gates", near);
    report("rest", rest);
    report("gate_frame", at);
    state.counters["gates"] = static_cast<double>(gates.size());
}
BENCHMARK(BM_LevelGateFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LevelAllocationsPerFrame)
    ->ArgName("running")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
