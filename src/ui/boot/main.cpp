/*
 * Carries the game from the first frame to its first screen through a chain of callbacks. Start
 * launches the catalog loads, the level world and the network watch side by side; the last catalog
 * lets CheckInit through to InitPlatform, ApplyConfig and Split. The member stage_ keeps a late or
 * repeated configuration answer from running the chain twice, while worldReady_ and splitDue_ join
 * the chain to the world load, whichever ends first. The load and platform callbacks hold an
 * engine::Ref and test it, because they can arrive after this component is gone.
 */
#include "ui/boot/main.h"

#include <algorithm>

#include "core/asset_manager.h"
#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/event_text.h"
#include "core/game_context.h"
#include "core/global.h"
#include "core/language_manager.h"
#include "core/save_keys.h"
#include "core/utils.h"
#include "engine/device/device.h"
#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/tasks/tasks.h"
#include "engine/time/time.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/level_hud.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "meta/shop/shop_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/boot/remote_switches.h"
#include "ui/framework/level_launcher.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/bottom_view.h"
#include "ui/views/game_over_view.h"
#include "ui/views/game_view.h"
#include "ui/views/loading_view.h"

namespace tempolane {

namespace {

constexpr const char* kProbeKey = "networkProbe";

// An id that the catalog does not know counts as not playable, so ids from the remote
// configuration can be passed in unchecked.
bool Playable(int id) {
    MusicData* song = MusicManager::Instance().GetMusicData(id);
    return song && song->HasChart();
}

}  // namespace

Main* Main::instance() {
    return GameContext::Exists() ? GameContext::Current().Registered<Main>() : nullptr;
}

void Main::Describe(engine::FieldVisitor& v) {
    v.Field("levelScene", levelScene);
}

void Main::Awake() {
    // The first Main keeps the registration; a second one does not replace it.
    if (GameContext::Exists() && !instance()) GameContext::Current().Register<Main>(this);
    BrisolSdk::Instance();
    InstallLevelScreens();
    EventManager::AddListener<std::string>(
        events::kSaveFailed, [this](const std::string& folder) { OnSaveFailed(folder); }, this);
}

// Once per start: the player learns where their progress cannot go, not on every save.
void Main::OnSaveFailed(const std::string& folder) {
    if (saveFailureShown_) return;
    saveFailureShown_ = true;
    BrisolSdk::Instance().ShowToast("Progress cannot be saved: " + folder + " is not writable",
                                    false, kSaveFailureToast);
}

void Main::OnDestroy() {
    // Only the registered Main clears the entry, so destroying another one leaves instance()
    // working.
    if (GameContext::Exists() && instance() == this)
        GameContext::Current().Register<Main>(nullptr);
}

void Main::Start() {
    // Taken before any loading begins, because SendLoadEvent reports the time passed since this
    // point.
    startTime = Utils::GetNowTime();
    BrisolSdk::Instance().DoEventMultiple(analytics::kFirstFrame,
                                          KVItems().Add(analytics::kFrame, 1),
                                          analytics::kMilestoneLevel);
    // Adding 0.5 rounds to the nearest whole rate: 59.94 becomes 60, where the cast alone would
    // give 59.
    if (auto* time = scene().Get<engine::Time>())
        if (auto* device = scene().Get<engine::Device>())
            time->SetTargetFrameRate(static_cast<int>(device->refreshRate() + 0.5f));
    if (UIManager* ui = UIManager::instance()) ui->ShowUI<LoadingView>(nullptr, true);
    StartCatalogs();
    LoadLevelWorld();
    StartWatch();
}

void Main::StartCatalogs() {
    engine::Ref<Main> self(this);
    // The gate counts calls and does not know which catalog made them. Each catalog must therefore
    // call this exactly once, on failure too: a missing call would leave boot in Loading, and a
    // double one would open the gate before all the data is in.
    auto done = [self] {
        if (Main* boot = self.get()) boot->CheckInit();
    };
    MusicManager::Instance().Init(done);
    LanguageManager::Instance().LoadLanguage(done);
    CarManager::Instance().LoadCarData(done);
    ShopManager::Instance().Init(done);
}

// The level world waits hidden under the scene until the HUD opens a level.
void Main::LoadLevelWorld() {
    AssetManager* assets = AssetManager::Instance();
    if (!assets) return;
    engine::Ref<Main> self(this);
    assets->LoadAssetAsync<engine::Template>(
        levelScene, [self](std::shared_ptr<engine::Template> world) {
            Main* boot = self.get();
            if (!boot) return;
            if (!world) {
                engine::Log::Error("Main: the level world " + boot->levelScene +
                                   " did not load; levels cannot start");
            } else {
                world->Instantiate(boot->scene());
                if (GameManager* level = GameManager::instance())
                    level->gameObject()->SetActive(false);
            }
            // Means that the load has ended, not that it succeeded. It is set after a failure as
            // well, or a split that is already due would wait for good and a returning player
            // would never reach the home tab.
            boot->worldReady_ = true;
            if (boot->splitDue_) boot->RunSplit();
        });
}

void Main::StartWatch() {
    // A value set here wins over the settings file, even an empty one, which turns the watch off.
    if (probeAddress) {
        watch_.Start(*this, *probeAddress);
        return;
    }
    AssetManager* assets = AssetManager::Instance();
    if (!assets) return;
    engine::Ref<Main> self(this);
    assets->LoadAssetAsync<TextAsset>(kSettings, [self](std::shared_ptr<TextAsset> text) {
        Main* boot = self.get();
        if (!boot) return;
        // Stays empty when the file is missing or is not a JSON object; Start then leaves the
        // watch off.
        std::string address;
        if (!text) {
            engine::Log::Warning(std::string("Main: no settings file ") + kSettings +
                                 "; the network watch stays off");
        } else if (auto settings = engine::ParseJsonObject(text->text, kSettings)) {
            address = engine::Fields(*settings, kSettings).Text(kProbeKey);
        }
        boot->watch_.Start(*boot, address);
    });
}

void Main::CheckInit() {
    if (isInit) return;
    // The first three completions leave here with counts 1, 2 and 3; the fourth goes on. Once
    // isInit is set, further calls change nothing.
    if (++initCount < kCatalogLoads) return;
    isInit = true;
    stage_ = Stage::GateOpen;
    Global& global = Global::Instance();
    // The default of -1 marks a player who has no saved guide step. RunSplit sends exactly that
    // value to the first level.
    global.guideId = DataManager::Instance().GetData(keys::kGuideId, -1);
    engine::Log::Info("GuideId: " + std::to_string(global.guideId));
    // Can only be asked once all catalogs have reported. With a problem, boot ends here:
    // InitPlatform is not scheduled, so no later stage is reached.
    if (std::string problem = CatalogProblem(); !problem.empty()) {
        engine::Log::Error("Main: " + problem + "; the game cannot start");
        stage_ = Stage::Stopped;
        // Through ShowUI: the screen may still be on its way when the catalogs give up.
        if (UIManager* ui = UIManager::instance())
            ui->ShowUI<LoadingView>([problem](LoadingView* loading) { loading->ShowProblem(problem); });
        return;
    }
    if (UIManager* ui = UIManager::instance()) {
        ui->PreloadUI(BottomView::kTabViews[0]);
        ui->PreloadUI(BottomView::kTabViews[1]);
        ui->PreloadUI(BottomView::kTabViews[2]);
        ui->PreloadUI<GameView>();
    }
    engine::Log::Info("初始化SDK");
    // The task belongs to this component, so it can capture `this` directly where the load
    // callbacks need a Ref.
    scene().Get<engine::TaskScheduler>()->After(this, kSdkDelay, [this] { InitPlatform(); });
}

std::string Main::CatalogProblem() const {
    const auto& songs = MusicManager::Instance().GetMusicList();
    // Also true for an empty list, so a song catalog that loaded nothing is reported the same way.
    if (std::none_of(songs.begin(), songs.end(), [](const MusicData& s) { return s.HasChart(); }))
        return "the song list has no song with a chart";
    if (CarManager::Instance().carDataList.empty()) return "the car list is empty";
    return "";
}

// A platform that fails to start leaves the defaults; boot goes on either way.
void Main::InitPlatform() {
    engine::Ref<Main> self(this);
    // Success moves the stage to ConfigPending before asking for the configuration. Failure goes
    // to ApplyConfig with an empty text while the stage is still GateOpen, which is why
    // ApplyConfig accepts both stages.
    BrisolSdk::Instance().InitSdk(
        [self] {
            Main* boot = self.get();
            if (!boot) return;
            boot->stage_ = Stage::ConfigPending;
            BrisolSdk& sdk = BrisolSdk::Instance();
            // No callbacks are given: boot neither waits for the login nor depends on its result.
            sdk.Login(nullptr, nullptr);
            sdk.RequestRemoteConfig(
                [self](const std::string& json) {
                    if (Main* later = self.get()) later->ApplyConfig(json);
                },
                kRemoteConfigTimeOut);
        },
        [self] {
            engine::Log::Warning("初始化失败");
            if (Main* boot = self.get()) boot->ApplyConfig("");
        });
}

void Main::ApplyConfig(const std::string& json) {
    // The first answer moves the stage on to Splitting, so a second or late one is dropped here.
    // Without this check it would schedule another Split and open the first screen twice.
    if (stage_ != Stage::ConfigPending && stage_ != Stage::GateOpen) return;
    Global& global = Global::Instance();
    // Must come before the split, because FirstRunPath reads the song order that this may replace.
    // An empty text changes no switch and yields no user properties.
    RemoteSwitches applied = ApplyRemoteConfig(json, global, Playable);
    if (applied.userProperties) BrisolSdk::Instance().SetUserProperty(*applied.userProperties);
    engine::Log::Info("channelName:" +
                      std::to_string(static_cast<int>(BrisolSdk::Instance().GetChannelName())) +
                      " channel:" + std::to_string(BrisolSdk::Channel()));
    engine::Log::Info("GuideId: " + std::to_string(global.guideId));
    if (global.guideId == -1) {
        engine::Log::Info("进入新手引导");
        // A new player goes to a level first, so the bar is only preloaded here; ReturningPath
        // shows it to the others.
        if (UIManager* ui = UIManager::instance()) ui->PreloadUI<BottomView>();
    } else {
        engine::Log::Info("新手引导过了，直接进首页");
    }
    stage_ = Stage::Splitting;
    scene().Get<engine::TaskScheduler>()->After(this, kSplitDelay, [this] { Split(); });
}

// The first screen needs the level world in place; it is nearly always there by now.
void Main::Split() {
    // If the timer fires before the world is in, splitDue_ hands the step to the callback in
    // LoadLevelWorld. If the world came first, the step runs from here. Either way RunSplit runs
    // once.
    if (!worldReady_) {
        engine::Log::Info("Main: waiting for the level world");
        splitDue_ = true;
        return;
    }
    RunSplit();
}

void Main::RunSplit() {
    splitDue_ = false;
    if (Global::Instance().guideId == -1)
        FirstRunPath();
    else
        ReturningPath();
}

void Main::SendLoadEvent() const {
    // Sent when the home tab has opened or the first level has started. A first level that fails
    // sends nothing itself and leaves the event to ReturningPath, so a boot reports one load at
    // most.
    const float seconds = static_cast<float>(Utils::GetNowTime() - startTime);
    BrisolSdk::Instance().DoEventMultiple(analytics::kLoad,
                                          KVItems().Add(analytics::kTime, seconds),
                                          analytics::kMilestoneLevel);
}

void Main::ReturningPath() {
    stage_ = Stage::Home;
    UIManager* ui = UIManager::instance();
    if (!ui) return;
    engine::Ref<Main> self(this);
    ui->ShowUI<BottomView>(
        [self](BottomView*) {
            if (Main* boot = self.get()) boot->SendLoadEvent();
            // Hidden only after the bottom bar reports that it is up, so the player sees no empty
            // screen in between.
            if (UIManager* manager = UIManager::instance()) manager->HideUI<LoadingView>();
        },
        true);
}

// Tries the configured order first, then the catalog in its own order. The result -1 would need a
// catalog without any chart, which CatalogProblem has already turned away at the gate.
int Main::FirstPlayableSong() const {
    for (int id : Global::Instance().songSort)
        if (Playable(id)) return id;
    for (const MusicData& song : MusicManager::Instance().GetMusicList())
        if (song.HasChart()) return song.id;
    return -1;
}

void Main::FirstRunPath() {
    stage_ = Stage::FirstLevel;
    Global& global = Global::Instance();
    // With the order 7, 3 and no chart for 7, `first` is 7 and `song` becomes 3, with a warning.
    // An empty order makes `first` -1, and the song then comes from the catalog.
    const int first = global.songSort.empty() ? -1 : global.songSort.front();
    const int song = Playable(first) ? first : FirstPlayableSong();
    if (song != first)
        engine::Log::Warning("Main: the song order opens with " + std::to_string(first) +
                             ", which cannot be played; the first run plays " +
                             std::to_string(song));
    engine::Log::Info("加载音乐：" + std::to_string(song));
    MusicManager::Instance().UnlockMusic(song);
    global.selectCarId = 1;
    LevelStart start(song);
    start.carId = 1;
    engine::Ref<Main> self(this);
    start.done = [self](bool ok) {
        if (Main* boot = self.get()) boot->OpenedFirstLevel(ok);
    };
    // A start can fail in two ways: refused here at once, or accepted and reported later through
    // `done` with false. Both lead to the home tab.
    if (LevelLauncher::Instance().Start(std::move(start)) != LaunchResult::Started) {
        // Never left on the loading screen: the home tab is always there to go to.
        engine::Log::Warning("Main: the first level cannot start; the player goes home");
        ReturningPath();
    }
}

void Main::OpenedFirstLevel(bool ok) {
    if (!ok) {
        // The launcher has said so in a toast; the home tab is the way on.
        engine::Log::Warning("音乐加载失败");
        ReturningPath();
        return;
    }
    engine::Log::Info("加载音乐成功");
    SendLoadEvent();
}

// The bottom bar, home, and the result and revive screens around a level.
void Main::InstallLevelScreens() {
    LevelScreens& screens = LevelScreens::Instance();
    screens.hideBottomBar = [] {
        if (UIManager* ui = UIManager::instance())
            if (ui->FindByName(BottomView::ViewName())) ui->HideUI<BottomView>();
    };
    screens.showHome = [] {
        // Whatever brought the player home, the level they left is over: it
        // must not run on, or wait paused, under the home screen.
        if (GameManager* level = GameManager::instance())
            if (level->phase() != LevelPhase::Over && level->phase() != LevelPhase::Waiting)
                command::Send(Command::BackHome);
        UIManager* ui = UIManager::instance();
        if (!ui) return;
        ui->ShowUI<BottomView>([](BottomView* bar) { bar->SwitchView(0); }, true);
    };
    // A run that watches the results itself (autoplay, a screenshot) keeps its own.
    if (screens.showResult) return;
    // Comes last, so the two hooks above are installed even when a result screen set earlier makes
    // the function return before this.
    GameOverView::InstallAsLevelScreens();
}

}  // namespace tempolane
