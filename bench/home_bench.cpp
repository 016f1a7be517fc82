// The home screen with a list of 100 songs, as the player meets it: the view
// manager with the shipped templates over the shipped catalogs, covers
// decoded by the catalog's workers. Beside each figure sits its baseline
// from the same run:
//   - whole frames at 540x960 under Mesa's software renderer (private Xvfb)
//     while the list scrolls, beside the same screen standing still (and the
//     clear-and-present frame of render_frame_bench);
//   - resident memory after scrolling through every row and previewing every
//     song, beside the memory once the screen is first up (headless).
// With TEMPOLANE_BENCH_HOME_SHOTS=folder, the scrolling figure also writes
// home.png, settings.png and pause.png there.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/game_instance.h"
#include "app/level_session.h"
#include "app/png_file.h"
#include "core/asset_manager.h"
#include "core/global.h"
#include "core/language_manager.h"
#include "engine/scene/template.h"
#include "engine/ui/scroll_view.h"
#include "game/level/level_commands.h"
#include "game/level/level_components.h"
#include "gl_window.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/ui_manager.h"
#include "ui/framework/view_components.h"
#include "ui/framework/level_launcher.h"
#include "ui/views/game_view.h"
#include "ui/views/home_view.h"
#include "ui/views/set_up_view.h"

#ifdef TEMPOLANE_BENCH_GL
#include "engine/gles/gles_device.h"
#endif

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kSongs = 100;

// Resident memory now, in MB (the peak would hide what browsing adds).
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class HomeScreen {
  public:
    // `looks`: 1 for the edge filter (the game's anti-aliasing), plus 2 for the glow.
    explicit HomeScreen(bool withDevice, int looks = 3) {
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = kStep;
        config.dataDir = dataDir_;
#ifdef TEMPOLANE_BENCH_GL
        if (withDevice && benchgl::GlWindow::Get().ok()) {
            benchgl::GlWindow::Get().Size(kWidth, kHeight);
            engine::GlesOptions options;
            options.antiAliasing = looks & 1 ? engine::AntiAliasing::EdgeFilter : engine::AntiAliasing::Off;
            options.glow = (looks & 2) != 0;
            config.renderDevice = engine::CreateGlesDevice({kWidth, kHeight}, std::move(options));
        }
#else
        (void)withDevice, (void)looks;
#endif
        game_ = std::make_unique<tempolane::GameInstance>(std::move(config));
        engine::Engine& e = game_->engine();
        e.device().SetScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
        e.renderer().Resize({kWidth, kHeight});
        tempolane::RegisterViewComponents(e.components());
        tempolane::RegisterLevelComponents(e.components());
        tempolane::BuildGameScene(e.scene());
        tempolane::BrisolSdk::Instance();
        int ready = 0;
        tempolane::LanguageManager::Instance().Init([&ready] { ++ready; });
        tempolane::MusicManager::Instance().Init([&ready] { ++ready; });
        tempolane::CarManager::Instance().Init([&ready] { ++ready; });
        for (int i = 0; i < 2000 && ready < 3; ++i) Frame(true);
        if (ready < 3) return;
        // The music player and the effects live in the level's scene, loaded at start-up.
        std::shared_ptr<const engine::Template> level;
        e.assets().LoadTemplate("Assets/Prefabs/Level/LevelScene.prefab",
                                [&level](std::shared_ptr<const engine::Template> t) { level = std::move(t); });
        for (int i = 0; i < 200 && !level; ++i) Frame(true);
        if (!level) return;
        // The level world itself waits, as it does behind the home screen.
        if (engine::GameObject* world = level->Instantiate(e)->Find("GameManager")) world->SetActive(false);
        MakeHundredSongs();
        tempolane::UIManager::instance()->ShowUI<tempolane::HomeView>();
        for (int i = 0; i < 120; ++i) Frame(true);
        home_ = tempolane::UIManager::instance()->GetUI<tempolane::HomeView>();
    }

    ~HomeScreen() {
        game_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

    bool ready() const { return home_ != nullptr; }
    tempolane::HomeView& home() { return *home_; }
    engine::Engine& engine() { return game_->engine(); }

    void Frame(bool waitForLoads = false) {
        if (waitForLoads) engine().assets().WaitIdle();
        engine().Step();
    }

    // The list at `share` of its length (0 top, 1 bottom), as a drag leaves it.
    void ScrollTo(float share) { home().scroll->ScrollTo(share); }

  private:
    // The shipped songs again and again, each copy its own id, so the list is
    // as long as a full catalog; the covers repeat, so each is decoded once.
    static void MakeHundredSongs() {
        auto& list = tempolane::MusicManager::Instance().musicList;
        const size_t shipped = list.size();
        for (int id = static_cast<int>(shipped) + 1; id <= kSongs; ++id) {
            tempolane::MusicData copy = list[static_cast<size_t>(id - 1) % shipped];
            copy.id = id;
            list.push_back(copy);
        }
        tempolane::Global::Instance().songSort.clear();
    }

    // A fresh player each time: nothing unlocked but what a new save has.
    const std::filesystem::path dataDir_ =
        std::filesystem::temp_directory_path() / ("tempolane_home_bench_" + std::to_string(getpid()));
    std::unique_ptr<tempolane::GameInstance> game_;
    tempolane::HomeView* home_ = nullptr;
};

#ifdef TEMPOLANE_BENCH_GL
using benchgl::GlWindow;

void Shot(HomeScreen& screen, const std::filesystem::path& file) {
    screen.Frame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string reason;
    if (!screen.engine().renderer().ReadPixels(rgba, w, h) ||
        !tempolane::WritePng(file, rgba, w, h, reason))
        std::fprintf(stderr, "home bench: no picture at %s %s\n", file.c_str(), reason.c_str());
}

void Shots(HomeScreen& screen) {
    const char* folder = std::getenv("TEMPOLANE_BENCH_HOME_SHOTS");
    if (!folder) return;
    const std::filesystem::path dir(folder);
    // A player some way in: a few songs won, one of them a favourite.
    tempolane::MusicManager& music = tempolane::MusicManager::Instance();
    for (int id : {1, 2, 4}) music.UnlockMusic(id);
    music.SetStar(1, 3);
    music.SetStar(2, 2);
    music.SetFavourite(2, true);
    screen.home().RefreshList();
    screen.ScrollTo(0.0f);
    for (int i = 0; i < 90; ++i) screen.Frame(true);
    Shot(screen, dir / "home.png");
    auto* ui = tempolane::UIManager::instance();
    ui->ShowUI<tempolane::SetUpView>([](tempolane::SetUpView* v) { v->ShowSetUp(); });
    for (int i = 0; i < 60; ++i) screen.Frame(true);
    Shot(screen, dir / "settings.png");
    ui->HideUI<tempolane::SetUpView>(nullptr, false);
    // The pause face over a level of song 1, four seconds in.
    tempolane::LevelStart start(1);
    start.from = engine::Ref<tempolane::ViewBase>(&screen.home());
    tempolane::LevelLauncher::Instance().Start(std::move(start));
    for (int i = 0; i < 60; ++i) screen.Frame(true);
    tempolane::command::Send(tempolane::Command::GameStart);
    for (int i = 0; i < 300; ++i) screen.Frame(true);
    if (auto* hud = ui->GetUI<tempolane::GameView>()) hud->OnPause();
    for (int i = 0; i < 60; ++i) screen.Frame(true);
    Shot(screen, dir / "pause.png");
}

// Whole frames of the home screen; `scrolling` moves the list every frame
// through the whole catalog and back, as a player flicking through it.
void HomeFps(benchmark::State& state, bool scrolling) {
    HomeScreen screen(true, static_cast<int>(state.range(0)));
    if (!screen.ready() || !screen.engine().renderer().drawsFrames())
        return state.SkipWithError("no OpenGL ES 3 context or no home screen");
    int frame = 0;
    for (auto _ : state) {
        if (scrolling) screen.ScrollTo(0.5f - 0.5f * std::cos(static_cast<float>(frame++) * 0.01f));
        screen.Frame();
        SDL_GL_SwapWindow(GlWindow::Get().window);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = screen.engine().renderer().lastFrameStats().drawCalls;
    state.counters["ui_items"] = static_cast<double>(screen.engine().renderFrame().ui.items.size());
    // Last: the pictures start a level.
    if (scrolling && state.range(0) == 3) Shots(screen);
}

// Baseline: the same screen with the list at rest.
void BM_HomeStillFps(benchmark::State& state) {
    HomeFps(state, false);
}
// Each with every look on (3), the glow alone (2) and neither (0).
BENCHMARK(BM_HomeStillFps)->Arg(3)->Arg(2)->Arg(0)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HomeScrollFps(benchmark::State& state) {
    HomeFps(state, true);
}
BENCHMARK(BM_HomeScrollFps)->Arg(3)->Arg(2)->Arg(0)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Memory once every row has been on screen and every song previewed (each
// clip decoded and kept by the asset service), beside the screen first up.
void BM_HomeMemoryAfterPreviewingEverySong(benchmark::State& state) {
    for (auto _ : state) {
        HomeScreen screen(false);
        if (!screen.ready()) return state.SkipWithError("no home screen");
        const double shown = ResidentMb();
        tempolane::HomeView& home = screen.home();
        const int rows = static_cast<int>(home.nowList.size());
        for (int row = 0; row < rows; ++row) {
            home.scroll->ScrollToByItemId(row);
            screen.Frame();
            for (engine::GameObject* node : home.scroll->GetItemList())
                if (auto* item = node->GetComponent<tempolane::MusicItem>();
                    item && node->activeSelf() && item->data.id == home.nowList[static_cast<size_t>(row)]->id) {
                    home.PlayMusic(*item);
                    break;
                }
            for (int i = 0; i < 3; ++i) screen.Frame(true);
        }
        state.counters["rss_mb_shown"] = shown;
        state.counters["rss_mb_after"] = ResidentMb();
        state.counters["songs"] = rows;
        state.counters["cached_assets"] =
            static_cast<double>(tempolane::AssetManager::Instance()->cacheSize());
    }
}
BENCHMARK(BM_HomeMemoryAfterPreviewingEverySong)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
