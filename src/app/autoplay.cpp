#include "app/autoplay.h"

#include <algorithm>
#include <cstdio>

#include "app/autoplay_finger.h"
#include "app/level_session.h"
#include "app/run_settings.h"
#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/global.h"
#include "core/save_keys.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/level_hud.h"
#include "game/level/level_result.h"
#include "meta/car/car_manager.h"
#include "meta/shop/shop_manager.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/car_view.h"
#include "ui/views/game_over_view.h"
#include "ui/views/loading_view.h"
#include "ui/views/new_car_tips_view.h"
#include "ui/views/oil_tips_view.h"
#include "ui/views/revive_view.h"
#include "ui/views/reward_view.h"

namespace tempolane {

namespace {

constexpr int kSetUpFrameLimit = 3000;
constexpr float kOvertimeSeconds = 30.0f;

engine::EngineConfig AutoplayConfig(const Options& options, const std::filesystem::path& assetsDir,
                                    size_t assetWorkers) {
    engine::EngineConfig config;
    config.assetsDir = assetsDir;
    config.dataDir = options.dataDir;  // empty: the player's data stay untouched, in memory
    config.seed = options.seed;
    config.fixedStep = 1.0f / static_cast<float>(options.fps);
    config.assetWorkers = assetWorkers;
    config.assetMounts = {ImportedSongsMount(options)};
    return config;
}

// By the level's own length (a song without audio lasts as long as its
// chart), read again each frame: the level is set up in the first frames.
uint64_t LevelFrameLimit(const LevelSession& session, uint64_t first, float step) {
    GameManager* level = session.level();
    const float length = std::max(level ? level->levelLength() : 0.0f, 1.0f);
    return first + static_cast<uint64_t>((length + kOvertimeSeconds) / step) + kSetUpFrameLimit;
}

// The scripted finger on the session's touches, and a count of the "Miss" commands.
void StartFinger(LevelSession& session, AutoplayMode mode, float step, int& misses) {
    auto finger = MakeAutoplayFinger(mode);
    finger->SetStep(engine::Time::StepOf(step));
    session.engine().input().AddSource(finger);
    command::Listen(nullptr, [&misses](const LevelCommand& command) {
        if (command.kind == Command::Miss) ++misses;
    });
}

}  // namespace

void AutoplayResult::SetOutcome(bool isWin, int points, int cur, int all, int coin) {
    win = isWin;
    score = points;
    hits = cur;
    total = all;
    coins = coin;
    stars = isWin ? level::StarsFor(cur, all) : 0;
}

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
    if (balances) {
        std::snprintf(buffer, sizeof buffer,
                      ",\"box\":%s,\"gift\":%s,\"coin\":%d,\"note\":%d,\"fuel\":%d,\"cards\":{",
                      balances->box ? "true" : "false", balances->gift ? "true" : "false",
                      balances->coin, balances->note, balances->fuel);
        line += buffer;
        const char* comma = "";
        for (const auto& [id, cards] : balances->cards) {
            line.append(comma).append("\"").append(std::to_string(id)).append("\":").append(std::to_string(cards));
            comma = ",";
        }
        line += "}";
    }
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
    engine::EngineConfig config = AutoplayConfig(options, assetsDir, assetWorkers);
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

    StartFinger(session, options.autoplay, step, misses);
    LevelScreens& screens = LevelScreens::Instance();
    // One level declines the revive offer, and the run ends at the result.
    screens.showRevive = nullptr;
    screens.showResult = [&](bool isWin, int score, int cur, int total, int coin) {
        over = true;
        result.SetOutcome(isWin, score, cur, total, coin);
    };

    const uint64_t first = session.frames();
    while (!over && session.frames() < LevelFrameLimit(session, first, step)) session.Step();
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

namespace tempolane {

namespace {

// Seconds the player looks at an offer before tapping.
constexpr float kThinkSeconds = 1.0f;
// Frames a result screen may take to settle (rewards, popups, the next start).
constexpr uint64_t kSettleFrameLimit = 20000;

template <class View>
View* Shown() {
    UIManager* ui = UIManager::instance();
    View* view = ui ? ui->FindUI<View>() : nullptr;
    return view && view->gameObject()->activeInHierarchy() ? view : nullptr;
}

bool Visible(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* shown = object.get();
    return shown && shown->activeInHierarchy();
}

// The player's view of what the result left: the boxes, the gift and the balances.
AutoplayResult::Balances ReadBalances(const GameOverView& view) {
    AutoplayResult::Balances balances;
    balances.box = view.boxOpened();
    balances.gift = view.giftRan();
    DataManager& store = DataManager::Instance();
    balances.coin = store.GetData(keys::kCoin, 0);
    balances.note = store.GetData(keys::kNote, 0);
    CarManager& cars = CarManager::Instance();
    if (const CarData* car = cars.GetCarData(Global::Instance().selectCarId)) balances.fuel = car->curOil;
    for (const CarData& car : cars.carDataList) balances.cards[car.id] = car.ownCard;
    return balances;
}

// One tap on whatever offer or popup is up; false when none is.
class AutoplayPlayer {
  public:
    AutoplayPlayer(bool revive, float step) : revive_(revive), step_(step) {}

    void TakeReviveOffer() {
        ReviveView* offer = Shown<ReviveView>();
        if (!offer || offer->decided() || !offer->isCountDown) {
            looked_ = 0.0f;
            return;
        }
        looked_ += step_;
        if (looked_ < kThinkSeconds) return;
        looked_ = 0.0f;
        if (revive_)
            offer->OnRevive();
        else
            offer->OnCancel();
    }

    // Taps through the reward screen and the popups; true while one of them is up.
    bool TapPopups() {
        if (OilTipsView* fuel = Shown<OilTipsView>()) {
            fuel->OnAdd();
            return true;
        }
        if (NewCarTipsView* newCar = Shown<NewCarTipsView>()) {
            // The player looks into the garage and carries on from the result.
            newCar->OnClose();
            if (UIManager* ui = UIManager::instance()) {
                ui->HideUI<CarView>(nullptr, false);
                ui->ShowUI<GameOverView>(nullptr, false);
            }
            return true;
        }
        if (RewardView* reward = Shown<RewardView>()) {
            if (Visible(reward->touchNode)) reward->OnTouch();
            return true;
        }
        return false;
    }

  private:
    bool revive_;
    float step_;
    float looked_ = 0.0f;
};

// The result screen has nothing more to show: its box or gift is done and the way on is up.
bool Settled(const GameOverView& view) {
    if (view.leaving() || !view.rewardsSettled()) return false;
    const engine::Ref<engine::GameObject>& wayOn = view.isWin ? view.nextBtn : view.restartBtn;
    engine::GameObject* button = wayOn.get();
    return button && button->activeInHierarchy() && button->transform().localScale().x >= 1.0f;
}

}  // namespace

std::string RunAutoplayLevels(const Options& options, const std::filesystem::path& assetsDir,
                              const std::function<void(const AutoplayResult&)>& emit,
                              size_t assetWorkers) {
    const float step = 1.0f / static_cast<float>(options.fps);
    // Declared before the session, so that nothing its teardown sends can reach them dangling.
    int misses = 0;
    std::optional<AutoplayResult> ended;
    LevelSession::Opened opened = LevelSession::Open(
        AutoplayConfig(options, assetsDir, assetWorkers),
        {static_cast<int>(options.song), static_cast<int>(options.car), true},
        [&options](engine::Engine&) { OpenAnalyticsLog(options); });
    if (!opened.session) return opened.error;
    LevelSession& session = *opened.session;
    // The save decides whether this is a first run: a fresh one gets the first-win gift.
    Global::Instance().guideId = DataManager::Instance().GetData(keys::kGuideId, -1);

    StartFinger(session, options.autoplay, step, misses);
    uint64_t levelStart = session.frames();
    GameOverView::InstallAsLevelScreens();
    // As the boot does, so that no screen waits for its template in the middle of play.
    if (UIManager* ui = UIManager::instance()) {
        ui->PreloadUI<LoadingView>();
        ui->PreloadUI<GameOverView>();
        ui->PreloadUI<ReviveView>();
        ui->PreloadUI<RewardView>();
        ui->PreloadUI<NewCarTipsView>();
        ui->PreloadUI<OilTipsView>();
    }
    // The reward box of every fourth win holds what the shop's box product holds.
    bool shopLoaded = false;
    ShopManager::Instance().Init([&shopLoaded] { shopLoaded = true; });
    for (int i = 0; i < kSetUpFrameLimit && !shopLoaded; ++i) session.Step();
    if (!shopLoaded) return "the shop list did not load";
    for (int i = 0; i < 10; ++i) session.Step();
    LevelScreens& screens = LevelScreens::Instance();
    auto showResult = screens.showResult;
    screens.showResult = [&, showResult](bool isWin, int score, int cur, int total, int coin) {
        AutoplayResult result;
        const Global& global = Global::Instance();
        result.song = global.musicId;
        result.car = global.selectCarId;
        result.seed = options.seed;
        result.fps = static_cast<int>(options.fps);
        result.SetOutcome(isWin, score, cur, total, coin);
        result.misses = misses;
        result.frames = session.frames() - levelStart;
        if (GameManager* level = session.level()) {
            result.hearts = level->hp;
            result.levelTime = level->startTime;
        }
        ended = result;
        if (showResult) showResult(isWin, score, cur, total, coin);
    };

    AutoplayPlayer player(options.revive, step);
    const uint64_t levels = options.levels.value_or(1);
    for (uint64_t n = 1; n <= levels; ++n) {
        const std::string which = "level " + std::to_string(n);
        misses = 0;
        levelStart = session.frames();
        while (!ended && session.frames() < LevelFrameLimit(session, levelStart, step)) {
            session.Step();
            player.TakeReviveOffer();
        }
        if (!ended) return which + " did not end";
        AutoplayResult result = *ended;
        ended.reset();
        const bool last = n == levels;
        const uint64_t settleStart = session.frames();
        bool emitted = false;
        bool started = false;
        while (session.frames() < settleStart + kSettleFrameLimit) {
            session.Step();
            if (player.TapPopups()) continue;
            GameOverView* view = Shown<GameOverView>();
            // The first-win gift starts the next song by itself.
            started = !Global::Instance().isGameOver && GameManager::instance() &&
                      GameManager::instance()->gameObject()->activeInHierarchy() && !view;
            const bool settled = view && Settled(*view);
            if (!emitted && (started || settled)) {
                UIManager* ui = UIManager::instance();
                if (GameOverView* screen = ui ? ui->FindUI<GameOverView>() : nullptr)
                    result.balances = ReadBalances(*screen);
                emit(result);
                emitted = true;
                if (last) break;
            }
            // Pressed again after an empty tank's popup has filled it.
            if (settled && !started) {
                if (view->isWin)
                    view->Next(true);
                else
                    view->Restart();
            }
            if (started) break;
        }
        if (!emitted) return "the result screen of " + which + " did not settle";
        if (!last && !started) return "the level after " + which + " did not start";
    }
    return "";
}

}  // namespace tempolane
