// The renderer on a running level: the shipped level scene with a dense
// chart (about 200 notes shown), the road ring, buildings and the HUD, at
// 540x960. Beside each figure sits its baseline from the same run:
//   - extraction alone (headless) and the frame's game work with the null
//     device, beside extraction plus submission to the OpenGL ES 3 device;
//   - a clear-and-present frame, beside whole frames drawn by the device
//     (frames per second under Mesa's software renderer on a private Xvfb),
//     at 540x960 and 1920x1080, with every look on (the edge filter and the
//     glow), with 4x multisampling instead of the filter, the glow alone, and
//     neither.
// Allocations per frame are counted while extraction and submission run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "alloc_count.h"
#include "app/level_session.h"
#include "engine/render/frame_extraction.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_frame.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "gl_window.h"
#include "meta/music/music_manager.h"

#ifdef TEMPOLANE_BENCH_GL
#include <GLES3/gl3.h>

#include "engine/gles/gles_device.h"
#endif

namespace {

constexpr float kStep = 1.0f / 120.0f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Rows of three keys every 50 ms (60 notes a second) with a coin now and
// then: dense enough that the notes shown ahead of the car number about 200.
tempolane::NoteConfig DenseChart(float seconds) {
    tempolane::NoteConfig chart;
    int row = 0;
    for (float time = 1000.0f; time < seconds * 1000.0f; time += 50.0f, ++row) {
        std::vector<tempolane::NoteData> group;
        for (int key = 0; key < 3; ++key)
            group.push_back({time, row % 7 == 3 && key == 1 ? "Coin" : "Key"});
        chart.infoList.push_back(group);
    }
    return chart;
}

#ifdef TEMPOLANE_BENCH_GL
using benchgl::GlWindow;

// Each figure's frame size and looks: (width, height, looks), looks 1 for
// 4x multisampling, 2 for the glow, 4 for the edge filter: everything on (as
// the game draws), multisampling in place of the filter, the glow alone, neither.
constexpr int kMultisampling = 1, kGlow = 2, kEdgeFilter = 4;
void Sizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1920, 1080}})
        for (int looks : {kEdgeFilter | kGlow, kMultisampling | kGlow, kGlow, 0})
            b->Args({w, h, looks});
}
#endif

// The level as the home screen opens it: catalogs, the level scene, the HUD
// with a new start; then the first touch starts it.
class RenderedLevel {
  public:
    explicit RenderedLevel(bool withDevice, int width = kWidth, int height = kHeight,
                           int looks = 6)
        : width_(width), height_(height) {
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = kStep;
        config.assetWorkers = 0;
#ifdef TEMPOLANE_BENCH_GL
        if (withDevice && GlWindow::Get().ok()) {
            GlWindow::Get().Size(width, height);
            engine::GlesOptions options;
            options.antiAliasing = looks & kMultisampling ? engine::AntiAliasing::Multisampling
                                   : looks & kEdgeFilter  ? engine::AntiAliasing::EdgeFilter
                                                          : engine::AntiAliasing::Off;
            options.glow = (looks & kGlow) != 0;
            config.renderDevice = engine::CreateGlesDevice({width, height}, std::move(options));
        }
#else
        (void)withDevice, (void)looks;
#endif
        tempolane::LevelSession::Choice choice;
        choice.song = 1;
        choice.car = 1;
        choice.waitForLoads = false;
        auto opened = tempolane::LevelSession::Open(std::move(config), choice, [width, height](engine::Engine& e) {
            e.device().SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
            e.renderer().Resize({width, height});
        });
        session_ = std::move(opened.session);
        if (!session_) return;
        // A denser chart than the shipped one, laid out again by a fresh start.
        tempolane::MusicManager::Instance().GetMusicData(1)->noteConfig =
            std::make_shared<const tempolane::NoteConfig>(DenseChart(120.0f));
        session_->level()->Init();
        tempolane::Global& global = tempolane::Global::Instance();
        global.isPause = false;
        Frames(60);
        engine().input().Press(0, {width / 2.0f, height / 3.0f});
        Frames(1);
        for (int i = 0; i < 2000 && !global.isGaming; ++i) Frames(1);
        Frames(static_cast<int>(10.0f / kStep));
        ready_ = global.isGaming;
    }

    bool ready() const {
        return ready_;
    }
    engine::Engine& engine() {
        return session_->engine();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) session_->Step();
    }
    void Extract(engine::RenderFrame& frame) {
        engine::Engine& e = engine();
        engine::ExtractFrame(e.scene(), e.renderSettings(), {width_, height_}, frame);
        ui_.Extract(e.scene(), frame.ui);
    }

  private:
    int width_, height_;
    std::unique_ptr<tempolane::LevelSession> session_;
    engine::UiFrameExtractor ui_;
    bool ready_ = false;
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

size_t CountObjects(const engine::GameObject& o, bool activeOnly) {
    if (activeOnly && !o.activeSelf()) return 0;
    size_t n = 1;
    for (size_t i = 0; i < o.childCount(); ++i) n += CountObjects(*o.child(i), activeOnly);
    return n;
}

void FrameCounters(benchmark::State& state, const engine::RenderFrame& frame) {
    state.counters["opaque"] = static_cast<double>(frame.opaque.size());
    state.counters["transparent"] = static_cast<double>(frame.transparent.size());
    state.counters["ui_items"] = static_cast<double>(frame.ui.items.size());
}

// Baseline: the level's game frame with the null device (no extraction).
void BM_LevelFrameGameOnly(benchmark::State& state) {
    RenderedLevel level(false);
    if (!level.ready()) return state.SkipWithError("the level did not start");
    for (auto _ : state) level.Frames(1);
}
BENCHMARK(BM_LevelFrameGameOnly)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Extraction alone: scene and UI into the reused frame.
void BM_LevelFrameExtract(benchmark::State& state) {
    RenderedLevel level(false);
    if (!level.ready()) return state.SkipWithError("the level did not start");
    engine::RenderFrame frame;
    level.Extract(frame);
    const uint64_t before = tempolane::bench::AllocationCount();
    for (auto _ : state) level.Extract(frame);
    state.counters["objects"] =
        static_cast<double>(CountObjects(level.engine().scene().root(), false));
    state.counters["active_objects"] =
        static_cast<double>(CountObjects(level.engine().scene().root(), true));
    state.counters["allocs_per_frame"] =
        static_cast<double>(tempolane::bench::AllocationCount() - before) /
        static_cast<double>(state.iterations());
    FrameCounters(state, frame);
}
BENCHMARK(BM_LevelFrameExtract)->Iterations(2000)->Unit(benchmark::kMicrosecond);

#ifdef TEMPOLANE_BENCH_GL
// Extraction plus submission of every GL call for the frame (the driver's
// queue is drained outside the timing, so frames do not pile up).
void BM_LevelFrameExtractAndSubmit(benchmark::State& state) {
    RenderedLevel level(true);
    if (!level.ready() || !level.engine().renderer().drawsFrames())
        return state.SkipWithError("no OpenGL ES 3 context");
    engine::RenderDevice& device = level.engine().renderer();
    engine::RenderFrame frame;
    level.Extract(frame);
    device.Draw(frame);
    glFinish();
    uint64_t allocs = 0;
    double threadSeconds = 0.0;
    for (auto _ : state) {
        const uint64_t before = tempolane::bench::AllocationCount();
        const double cpuBefore = ThreadCpuSeconds();
        level.Extract(frame);
        device.Draw(frame);
        threadSeconds += ThreadCpuSeconds() - cpuBefore;
        allocs += tempolane::bench::AllocationCount() - before;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    // The calling thread's own share: the software driver also works on threads of its own.
    state.counters["main_thread_us"] =
        threadSeconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = device.lastFrameStats().drawCalls;
    state.counters["triangles"] = device.lastFrameStats().triangles;
    FrameCounters(state, frame);
}
BENCHMARK(BM_LevelFrameExtractAndSubmit)->Iterations(500)->Unit(benchmark::kMicrosecond);

// Baseline: a frame that only clears and presents the window, at each size.
void BM_ClearAndPresentFps(benchmark::State& state) {
    if (!GlWindow::Get().ok()) return state.SkipWithError("no OpenGL ES 3 context");
    const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    GlWindow::Get().Size(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    for (auto _ : state) {
        glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(GlWindow::Get().window);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearAndPresentFps)
    ->Args({540, 960})
    ->Args({1920, 1080})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// With TEMPOLANE_BENCH_SHOT=file.ppm, the last frame is written there to look at.
void WriteShot(engine::RenderDevice& device) {
    const char* path = std::getenv("TEMPOLANE_BENCH_SHOT");
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!path || !device.ReadPixels(rgba, w, h)) return;
    std::ofstream out(path, std::ios::binary);
    out << "P6 " << w << " " << h << " 255\n";
    for (size_t i = 0; i < rgba.size(); i += 4)
        out.write(reinterpret_cast<const char*>(&rgba[i]), 3);
}

// Whole level frames: game, extraction, drawing and present, at each size,
// with the edge filter and the glow on, multisampling and the glow, the glow
// alone, and neither.
void BM_LevelFps(benchmark::State& state) {
    const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    RenderedLevel level(true, width, height, static_cast<int>(state.range(2)));
    if (!level.ready() || !level.engine().renderer().drawsFrames())
        return state.SkipWithError("no OpenGL ES 3 context");
    for (auto _ : state) {
        level.Frames(1);
        SDL_GL_SwapWindow(GlWindow::Get().window);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    level.Frames(1);
    WriteShot(level.engine().renderer());
    state.counters["draw_calls"] = level.engine().renderer().lastFrameStats().drawCalls;
    state.counters["samples"] = engine::GlesSamples(level.engine().renderer());
    state.counters["edge_filter"] = engine::GlesFiltersEdges(level.engine().renderer());
    FrameCounters(state, level.engine().renderFrame());
}
BENCHMARK(BM_LevelFps)->Apply(Sizes)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
