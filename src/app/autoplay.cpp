#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "core/event_manager.h"
#include "core/game_context.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/global.h"
#include "game/level/car_reach.h"
#include "game/level/control_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "game/level/level_components.h"
#include "game/level/level_hud.h"
#include "game/level/level_result.h"
#include "game/level/note.h"
#include "game/level/note_manager.h"
#include "game/level/player.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/ui_manager.h"
#include "ui/framework/view_components.h"
#include "ui/views/game_view.h"

namespace tempolane {

namespace {

constexpr const char* kLevelScene = "Assets/Prefabs/Level/LevelScene.prefab";
constexpr float kScreenWidth = 1080.0f;
constexpr float kFingerY = 600.0f;
constexpr float kFingerMargin = 120.0f;
// How fast the finger steers, in road units a second.
constexpr float kSteerSpeed = 30.0f;
// How far ahead the finger looks, and how long a row counts as not yet passed.
constexpr float kLookAhead = 140.0f;
constexpr float kPassed = game::reach::kCarHalfLength + game::reach::kObjectHalfLength + 0.1f;
// Margins inside the car's reach, so the finger aims with room to spare.
constexpr float kNoteAim = game::reach::kNoteReach - 0.25f;
constexpr float kNoteTake = game::reach::kNoteReach - 0.05f;
constexpr float kTrapAvoid = game::reach::kTrapReach + 0.3f;
constexpr int kSetUpFrameLimit = 3000;
constexpr float kOvertimeSeconds = 30.0f;

struct RoadObject {
    NoteType type;
    float x;
};

// A moving note's x after `seconds` of sliding.
float SlideAhead(const Note& note, float x, float seconds) {
    bool back = note.isBack;
    float t = seconds;
    for (int guard = 0; t > 0.0f && guard < 64; ++guard) {
        float edge = back ? note.min : note.max;
        float run = std::fabs(edge - x) / Note::kSlideSpeed;
        if (run >= t) return x + (back ? -1.0f : 1.0f) * Note::kSlideSpeed * t;
        x = edge;
        t -= run;
        back = !back;
    }
    return x;
}

// The steering finger: reads the road ahead and drags towards the best place
// for the next row, as fast as a quick finger can.
class AutoplayFinger final : public engine::TouchSource {
  public:
    explicit AutoplayFinger(bool reckless) : reckless_(reckless) {}

    void Pump(double, engine::TouchInput& input) override {
        GameManager* level = GameManager::instance();
        if (!level || !level->gameObject()->activeInHierarchy()) return;
        const Global& global = Global::Instance();
        Player* player = level->player.get();
        ControlManager* control = level->control.get();
        if (!player || !control) return;
        if (!down_) {
            if (global.isNewGame && !global.isPause && player->CurrentCar()) Press(input);
            return;
        }
        if (!global.isGaming || global.isPause) return;
        if (fingerX_ < kFingerMargin || fingerX_ > kScreenWidth - kFingerMargin) {
            input.Release(0, {fingerX_, kFingerY});
            down_ = false;
            return;
        }
        NoteManager* notes = level->noteMgr.get();
        if (!notes) return;
        std::optional<float> target = Target(*notes, *player, *control);
        if (!target) return;
        float dt = stepSeconds_;
        float step =
            std::clamp(*target - control->objectNowPosition.x, -kSteerSpeed * dt, kSteerSpeed * dt);
        if (std::fabs(step) < 1e-4f) return;
        fingerX_ += step * ControlManager::kPixelsPerUnit / control->moveSpeed;
        input.MoveTo(0, {fingerX_, kFingerY});
    }

    void SetStep(float seconds) { stepSeconds_ = seconds; }

  private:
    void Press(engine::TouchInput& input) {
        fingerX_ = kScreenWidth / 2.0f;
        input.Press(0, {fingerX_, kFingerY});
        down_ = true;
    }

    struct Span {
        float lo;
        float hi;
        float Clamp(float x) const { return std::clamp(x, lo, hi); }
    };

    // Where the car should be: inside the best span of the first row ahead that
    // asks for anything, and there as near as it can to the best span of the row
    // after it, so it is on its way early.
    std::optional<float> Target(NoteManager& notes, Player& player, const ControlManager& control) {
        const float carZ = player.transform().position().z;
        const float now = control.objectNowPosition.x;
        if (rows_.empty() && !snapshotTaken_) Snapshot(notes);
        while (next_ < rows_.size() && rows_[next_].z < carZ - kPassed) ++next_;
        std::vector<Span> spans;
        for (size_t i = next_;
             i < rows_.size() && rows_[i].z < carZ + kLookAhead && spans.size() < 2; ++i) {
            float seconds = std::max(0.0f, (rows_[i].z - carZ) / Global::Instance().speed);
            if (std::optional<Span> span = Best(Objects(rows_[i], seconds), now))
                spans.push_back(*span);
        }
        if (spans.empty()) return std::nullopt;
        float x = spans[0].Clamp(now);
        if (spans.size() > 1) x = spans[0].Clamp(spans[1].Clamp(x));
        return x;
    }

    struct Row {
        float z;
        std::vector<engine::Ref<engine::GameObject>> objects;
    };

    void Snapshot(NoteManager& notes) {
        snapshotTaken_ = true;
        for (engine::GameObject* object : notes.notes()) {
            if (!object) continue;
            float z = object->transform().position().z;
            if (rows_.empty() || rows_.back().z != z) rows_.push_back({z, {}});
            rows_.back().objects.emplace_back(object);
        }
    }

    std::vector<RoadObject> Objects(const Row& row, float seconds) const {
        std::vector<RoadObject> out;
        for (const auto& ref : row.objects) {
            engine::GameObject* object = ref.get();
            if (!object || object->isPendingDestroy()) continue;
            const Note* note = object->GetComponent<Note>();
            if (!note) continue;
            float x = object->transform().position().x;
            if (note->noteType == NoteType::Move) x = SlideAhead(*note, x, seconds);
            out.push_back({note->noteType, x});
        }
        return out;
    }

    float Score(const std::vector<RoadObject>& objects, float x) const {
        float score = 0.0f;
        for (const RoadObject& o : objects) {
            float d = std::fabs(o.x - x);
            if (o.type == NoteType::Trap) {
                if (d < kTrapAvoid) score += reckless_ ? 1000.0f : -1000.0f;
            } else if (o.type != NoteType::ChangeColor) {
                // Taking it counts most; room to spare only breaks ties.
                const float value = o.type == NoteType::Coin ? 10.0f : 100.0f;
                if (d < kNoteTake) score += value;
                if (d < kNoteAim) score += 1.0f;
            }
        }
        return score;
    }

    // The run of car positions that scores best for this row, the nearest one to
    // the car when there are several; none when the row asks nothing (a gate,
    // which spans the road).
    std::optional<Span> Best(const std::vector<RoadObject>& objects, float now) const {
        bool wants = false;
        for (const RoadObject& o : objects) wants = wants || o.type != NoteType::ChangeColor;
        if (!wants) return std::nullopt;
        constexpr int kSamples = 241;
        const float range = game::reach::kSteerRange;
        float scores[kSamples];
        float best = -1e9f;
        for (int i = 0; i < kSamples; ++i) {
            scores[i] = Score(objects, -range + 2.0f * range * i / (kSamples - 1));
            best = std::max(best, scores[i]);
        }
        std::optional<Span> nearest;
        float nearestDistance = 1e9f;
        for (int i = 0; i < kSamples;) {
            if (scores[i] < best) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < kSamples && scores[j + 1] >= best) ++j;
            Span run{-range + 2.0f * range * i / (kSamples - 1),
                     -range + 2.0f * range * j / (kSamples - 1)};
            float distance = std::fabs(run.Clamp(now) - now);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = run;
            }
            i = j + 1;
        }
        return nearest;
    }

    bool reckless_;
    bool down_ = false;
    bool snapshotTaken_ = false;
    float fingerX_ = kScreenWidth / 2.0f;
    float stepSeconds_ = 1.0f / 120.0f;
    std::vector<Row> rows_;
    size_t next_ = 0;
};

void BuildScene(GameContext& context) {
    engine::Scene& scene = context.engine().scene();
    engine::GameObject* services = scene.CreateObject("Services");
    services->AddComponent<AssetManager>();
    services->AddComponent<CoroutineManager>();
    services->AddComponent<engine::EventSystem>();
    engine::GameObject* uiRoot = scene.CreateObject("UIRoot");
    uiRoot->AddComponent<engine::Canvas>();
    engine::GameObject* manager = scene.CreateObject("UIManager", uiRoot);
    auto* rect = manager->AddComponent<engine::RectTransform>();
    rect->anchorMin = engine::Vec2(0.0f);
    rect->anchorMax = engine::Vec2(1.0f);
    rect->sizeDelta = engine::Vec2(0.0f);
    manager->AddComponent<UIManager>();
}

}  // namespace

std::string AutoplayResult::ToJson() const {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "{\"song\":%d,\"car\":%d,\"seed\":%llu,\"fps\":%d,\"win\":%s,\"stars\":%d,"
                  "\"score\":%d,\"hits\":%d,\"total\":%d,\"coins\":%d,\"hearts\":%d,\"misses\":%d,"
                  "\"level_time\":%.2f,\"frames\":%llu}",
                  song, car, static_cast<unsigned long long>(seed), fps, win ? "true" : "false",
                  stars, score, hits, total, coins, hearts, misses, static_cast<double>(levelTime),
                  static_cast<unsigned long long>(frames));
    return buffer;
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
    GameContext context(std::move(config));
    engine::Engine& engine = context.engine();
    RegisterViewComponents(engine.components());
    RegisterLevelComponents(engine.components());
    BuildScene(context);
    BrisolSdk::Instance();

    auto frame = [&engine, &result] {
        engine.assets().WaitIdle();
        engine.Step();
        ++result.frames;
    };
    auto until = [&frame](const std::function<bool()>& done) {
        for (int i = 0; i < kSetUpFrameLimit && !done(); ++i) frame();
        return done();
    };

    int catalogs = 0;
    MusicManager::Instance().Init([&catalogs] { ++catalogs; });
    CarManager::Instance().Init([&catalogs] { ++catalogs; });
    if (!until([&catalogs] { return catalogs == 2; })) {
        run.error = "the song and car lists did not load";
        return run;
    }
    MusicData* song = MusicManager::Instance().GetMusicData(result.song);
    if (!song || !song->HasChart()) {
        run.error = "unknown song " + std::to_string(result.song);
        return run;
    }
    if (!CarManager::Instance().GetCarData(result.car)) {
        run.error = "unknown car " + std::to_string(result.car);
        return run;
    }

    std::shared_ptr<const engine::Template> levelScene;
    bool sceneLoaded = false;
    engine.assets().LoadTemplate(kLevelScene, [&](std::shared_ptr<const engine::Template> t) {
        levelScene = std::move(t);
        sceneLoaded = true;
    });
    if (!until([&sceneLoaded] { return sceneLoaded; }) || !levelScene) {
        run.error = std::string("the level scene ") + kLevelScene + " did not load";
        return run;
    }
    levelScene->Instantiate(engine);

    Global& global = Global::Instance();
    global.musicId = result.song;
    global.selectCarId = result.car;
    global.guideId = 1;  // a returning player: the HUD shows its buttons

    int misses = 0;
    EventManager::AddListener<GameEventArgs>(events::kGameEvent,
                                             [&misses](const GameEventArgs& args) {
                                                 if (command::TextOf(args, 0) == command::kMiss)
                                                     ++misses;
                                             });
    bool over = false;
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

    bool audio = false;
    MusicManager::Instance().PreloadMusic(result.song, [&audio](bool) { audio = true; });
    until([&audio] { return audio; });
    auto finger = std::make_shared<AutoplayFinger>(options.autoplay == AutoplayMode::Reckless);
    finger->SetStep(step);
    engine.input().AddSource(finger);
    UIManager::instance()->ShowUI<GameView>([](GameView* view) { view->Reset(true); });

    GameManager* level = nullptr;
    if (!until([&level] { return (level = GameManager::instance()) != nullptr; })) {
        run.error = "the level controller is missing from the level scene";
        return run;
    }
    const float length = std::max(MusicManager::Instance().GetMusicLength(), 1.0f);
    const uint64_t limit = result.frames +
                           static_cast<uint64_t>((length + kOvertimeSeconds) / step) +
                           kSetUpFrameLimit;
    while (!over && result.frames < limit) frame();
    if (!over) {
        run.error = "the level did not end";
        return run;
    }
    if (GameManager* ended = GameManager::instance()) {
        result.hearts = ended->hp;
        result.levelTime = ended->startTime;
    }
    result.misses = misses;
    return run;
}

}  // namespace tempolane
