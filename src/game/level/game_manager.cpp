#include "game/level/game_manager.h"

#include <algorithm>
#include <cmath>

#include "core/chart/chart_key.h"
#include "core/data_manager.h"
#include "core/effect_volumes.h"
#include "core/event_manager.h"
#include "core/game_context.h"
#include "core/save_keys.h"
#include "core/utils.h"
#include "engine/audio/audio_backend.h"
#include "engine/log/log.h"
#include "engine/render/render_components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template_props.h"
#include "core/global.h"
#include "game/level/control_manager.h"
#include "game/level/level_analytics.h"
#include "game/level/level_commands.h"
#include "game/level/level_hud.h"
#include "game/level/level_result.h"
#include "game/level/level_services.h"
#include "game/level/note_manager.h"
#include "game/level/player.h"
#include "game/level/road_manager.h"
#include "game/level/sound_manager.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

namespace {

constexpr float kBendPeriod = 10.0f;
constexpr float kBendAmplitude = 0.2f;
constexpr float kCarStraighten = 10.0f;
constexpr float kTurnPerUnit = 20.0f;
// Without the song's audio the level runs this long past the chart's last row.
constexpr float kTailWithoutAudio = 2.0f;

float Bend(float startTime) {
    return std::sin(startTime / kBendPeriod) * kBendAmplitude;
}

void PlayEffect(const char* name) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(name, EffectVolume(name));
}

engine::GameObject* CarMount(Player* player) {
    return player ? player->carParent.get() : nullptr;
}

constexpr int kMaxLatencyMs = 1000;

// The player's latency setting; absent means none, and the store is left as it is.
double ReadLatencyOffset() {
    DataManager& data = DataManager::Instance();
    if (!data.HasData(keys::kLatencyMs)) return 0.0;
    int ms = data.GetData<int>(keys::kLatencyMs, 0);
    if (std::abs(ms) > kMaxLatencyMs) {
        engine::Log::Warning("GameManager: a latency of " + std::to_string(ms) +
                             " ms is out of reach; " + std::to_string(kMaxLatencyMs) +
                             " ms is used");
        ms = std::clamp(ms, -kMaxLatencyMs, kMaxLatencyMs);
    }
    return ms / 1000.0;
}

}  // namespace

LevelScreens& LevelScreens::Instance() {
    return GameContext::Current().Get<LevelScreens>();
}

GameManager* GameManager::instance() {
    return GameContext::Exists() ? GameContext::Current().Registered<GameManager>() : nullptr;
}

void GameManager::Load(const engine::TemplateProps& props) {
    roadMgr = props.ComponentRef<RoadManager>("roadMgr");
    noteMgr = props.ComponentRef<NoteManager>("noteMgr");
    player = props.ComponentRef<Player>("player");
    control = props.ComponentRef<ControlManager>("control");
    skyboxs.clear();
    if (props.Has("skyboxs") && props.raw()["skyboxs"].is_array())
        for (const engine::Json& sky : props.raw()["skyboxs"])
            skyboxs.push_back(engine::Material::FromJson(sky, engine::TemplateTextures(*this),
                                                         "GameManager skyboxs"));
}

void GameManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(roadMgr);
    map.Remap(noteMgr);
    map.Remap(player);
    map.Remap(control);
}

LevelHud* GameManager::Hud() const {
    const auto& hud = LevelScreens::Instance().hud;
    return hud ? hud() : nullptr;
}

void GameManager::Awake() {
    GameContext::Current().Register(this);
    level::SetUpLayers(level::Physics(*this));
    EventManager::AddListener<GameEventArgs>(
        events::kGameEvent, [this](const GameEventArgs& args) { OnCommand(args); }, this);
    gameObject()->SetActive(false);
}

void GameManager::Start() {
    targetFrameRate_ = kTargetFrameRate;
    level::Clock(*this).SetTargetFrameRate(kTargetFrameRate);
    level::Tasks(*this).After(this, 0.1f, [this] { ResetRoad(); });
    Global::Instance().isGameOver = false;
}

void GameManager::Init() {
    Reset();
}

void GameManager::Reset() {
    Global& global = Global::Instance();
    global.nowColor = 0;
    SetFog(0);
    SetSkyBox(0);
    if (RoadManager* road = roadMgr.get()) road->SetRoad(0);
    isPlaying = false;
    reviveTime = 1;

    MusicData* song = MusicManager::Instance().GetMusicData(global.musicId);
    if (song && song->noteConfig) {
        chart_ = *song->noteConfig;
    } else {
        engine::Log::Warning("GameManager: song " + std::to_string(global.musicId) +
                             " has no chart; the level has nothing on the road");
        chart_ = NoteConfig{};
    }
    CarData* car = CarManager::Instance().GetCarData(global.selectCarId);
    hp = car ? car->HPBuffs : 1;
    if (!car)
        engine::Log::Warning("GameManager: no car " + std::to_string(global.selectCarId) +
                             "; the level starts with one heart");
    if (LevelHud* hud = Hud()) hud->SetHeart(hp);

    totalCount = 0;
    for (const auto& group : chart_.infoList)
        for (const NoteData& entry : group)
            if (CountsForResult(ChartKeyOf(entry.pressKey))) ++totalCount;
    hitCount = 0;
    hitCoin = 0;
    if (NoteManager* notes = noteMgr.get()) notes->Reset(chart_);
    if (RoadManager* road = roadMgr.get()) road->Reset();
    startTime = 0.0f;
    clock_ = 0.0;
    StopFollowing();
    sync_.Reset();
    global.isGaming = false;
    global.isGameOver = false;
    MusicManager::Instance().StopMusic();
    ResetRoad();
    if (Player* car3d = player.get()) {
        car3d->Reset();
        car3d->SetCar(global.selectCarId);
    }
    if (ControlManager* steering = control.get()) steering->ResetLevel();
    musicTime = MusicManager::Instance().GetMusicLength();
    if (musicTime <= 0.0f) {
        musicTime = LevelLength(chart_);
        engine::Log::Warning("GameManager: the music player holds no audio; the level lasts " +
                             std::to_string(musicTime) + " s, to the end of its chart");
    }
    score = 0;
    combo = 0;
    reviveTime = 1;
}

float GameManager::LevelLength(const NoteConfig& chart) const {
    float last = 0.0f;
    for (const auto& group : chart.infoList)
        for (const NoteData& entry : group) last = std::max(last, entry.time);
    return last / 1000.0f + kTailWithoutAudio;
}

void GameManager::ResetRoad() {
    float x = Bend(startTime);
    RoadManager* road = roadMgr.get();
    NoteManager* notes = noteMgr.get();
    if (road) road->targetHorizontal = x;
    if (notes) notes->targetHorizontal = x;
    if (road) road->RefreshWinding();
    if (notes) notes->RefreshWinding();
}

void GameManager::StartPlay() {
    Global& global = Global::Instance();
    MusicManager::Instance().PreloadMusic(global.musicId, nullptr);
    Player* car = player.get();
    if (!car) return;
    engine::Ref<GameManager> self(this);
    car->call = [self] {
        if (GameManager* manager = self.get()) {
            manager->startTime = 0.0f;
            manager->clock_ = 0.0;
            Global::Instance().isGaming = true;
        }
    };
    car->isStartAnimation = true;
}

void GameManager::Update(float dt) {
    Global& global = Global::Instance();
    if (!global.isGaming || global.isPause) return;
    if (engine::GameObject* mount = CarMount(player.get())) {
        engine::Transform& t = mount->transform();
        float step = std::clamp(dt * kCarStraighten, 0.0f, 1.0f);
        t.SetRotation(glm::slerp(t.rotation(), engine::FromEuler({0.0f, 180.0f, 0.0f}), step));
    }
    AdvanceClock(dt);
    if (startTime >= kSongDelay && !isPlaying) {
        isPlaying = true;
        MusicManager::Instance().PlayMusic(global.musicId, nullptr, false);
    }
    FollowSong();
    float x = Bend(startTime);
    if (RoadManager* road = roadMgr.get()) road->targetHorizontal = x;
    NoteManager* notes = noteMgr.get();
    if (notes) notes->targetHorizontal = x;
    if (Player* car = player.get()) {
        if (notes) notes->RefreshNotesActive(car->transform().position());
        car->SetWindingHor(x);
    }
    musicTime -= dt;
    if (musicTime <= -kSongDelay) GameOver(true);
}

// --- The level clock on the song ---------------------------------------------

void GameManager::AdvanceClock(float dt) {
    startTime += dt;
    clock_ += dt;
}

// The car reaches a row when the song reaches the row's time, so once the song
// plays the clock follows what the player hears: the song's position, less the
// player's latency setting, one kSongDelay in. Corrections go through the
// engine's frame time, so the car, the notes and the clock all move with them.
void GameManager::FollowSong() {
    std::optional<double> song =
        isPlaying ? MusicManager::Instance().PlayingMusicTime() : std::nullopt;
    if (!song) {
        StopFollowing();
        return;
    }
    if (!songAligned_) {
        AlignSong();
        return;
    }
    // Until its first sample is heard, the song holds where it was aligned.
    if (*song <= alignedAt_) return;
    engine::Time& time = level::Clock(*this);
    // The clock stands where this frame began; the song is read a little
    // later, by however long the frame took to get here.
    double target = *song - time.secondsIntoFrame() + kSongDelay - latencyOffset_;
    engine::ClockSync::Correction step = sync_.Follow(clock_, target, time.deltaTime());
    time.SetRateTrim(step.rate);
    time.AddCatchUp(step.catchUp);
    if (step.moveSong) {
        engine::Log::Info("GameManager: the song fell " +
                          std::to_string(static_cast<int>((clock_ - target) * 1000.0)) +
                          " ms behind the level clock; it is moved up");
        AlignSong();
    }
}

// The song starts (or resumes) where the clock is, ahead by the time its first
// sample takes to reach the player: a song that starts a frame late starts
// that much in, and after a pause both go on together.
void GameManager::AlignSong() {
    latencyOffset_ = ReadLatencyOffset();
    engine::AudioBackend* audio = scene().Get<engine::AudioBackend>();
    double ahead = (audio ? audio->outputLatency() : 0.0) + latencyOffset_;
    alignedAt_ = std::max(0.0, clock_ - kSongDelay + ahead);
    MusicManager::Instance().SeekMusic(alignedAt_);
    songAligned_ = true;
}

void GameManager::LogSongDrift() const {
    engine::ClockSync::Drift drift = sync_.drift();
    if (drift.frames == 0) return;
    auto ms = [](double seconds) { return std::to_string(seconds * 1000.0); };
    engine::Log::Info("GameManager: level clock against the song over " +
                      std::to_string(drift.frames) + " frames: max " + ms(drift.max) + " ms, p99 " +
                      ms(drift.p99) + " ms");
}

void GameManager::StopFollowing() {
    songAligned_ = false;
    if (!gameObject()) return;
    engine::Time& time = level::Clock(*this);
    time.SetRateTrim(1.0f);
}

// --- Commands ------------------------------------------------------------

void GameManager::OnCommand(const GameEventArgs& args) {
    Global& global = Global::Instance();
    if (!MusicManager::Instance().GetMusicData(global.musicId) ||
        !CarManager::Instance().GetCarData(global.selectCarId))
        return;
    const std::string name = command::TextOf(args, 0);
    const std::string argument = command::TextOf(args, 1);
    LevelHud* hud = Hud();
    if (name == command::kPlayerMove) {
        if (global.isGaming && !global.isPause)
            OnPlayerMove(std::strtof(argument.c_str(), nullptr));
    } else if (name == command::kDamage) {
        OnDamage();
    } else if (name == command::kGameStart) {
        if (hud) hud->StartGame();
        StartPlay();
        PlayEffect("FX_Start");
    } else if (name == command::kRestart) {
        OnRestart();
    } else if (name == command::kHitCoin) {
        OnHitCoin();
    } else if (name == command::kPause) {
        Pause();
    } else if (name == command::kHit) {
        OnHit();
    } else if (name == command::kRevive) {
        OnRevive();
    } else if (name == command::kBackHome) {
        level::SendGameEvent(analytics::kActionBack, static_cast<int>(startTime));
    } else if (name == command::kChangeColor) {
        OnChangeColor(std::atoi(argument.c_str()));
    } else if (name == command::kContinue) {
        Continue();
    } else if (name == command::kMiss) {
        combo = 0;
        if (hud) hud->SetCombo(0);
    }
}

void GameManager::OnPlayerMove(float x) {
    engine::GameObject* mount = CarMount(player.get());
    if (!mount) return;
    engine::Transform& t = mount->transform();
    engine::Vec3 position = t.position();
    float old = position.x;
    t.SetEulerAngles({0.0f, 180.0f + kTurnPerUnit * (x - old), 0.0f});
    position.x = x;
    t.SetPosition(position);
}

void GameManager::OnDamage() {
    float now = static_cast<float>(level::Clock(*this).time());
    if (now - lastDamage < kDamageCoolDown) return;
    lastDamage = now;
    PlayEffect("FX_Hurt");
    Utils::Vibrate(200);
    hp -= 1;
    if (LevelHud* hud = Hud()) {
        hud->SetHeart(hp);
        hud->ShowHurt();
    }
    if (hp <= 0) GameOver(false);
}

void GameManager::OnRestart() {
    Reset();
    if (LevelHud* hud = Hud()) hud->Reset(false);
}

void GameManager::OnHitCoin() {
    PlayEffect("FX_Coin");
    Utils::Vibrate(50);
    hitCoin += 1;
    Scoring();
    if (LevelHud* hud = Hud()) hud->SetCoin(hitCoin);
}

void GameManager::OnHit() {
    PlayEffect("FX_Hit");
    Utils::Vibrate(50);
    Scoring();
    hitCount += 1;
    if (LevelHud* hud = Hud()) hud->SetProgress(level::HitRatio(hitCount, totalCount));
}

void GameManager::OnRevive() {
    Global::Instance().isGameOver = false;
    CarData* car = CarManager::Instance().GetCarData(Global::Instance().selectCarId);
    hp = car ? car->HPBuffs : 1;
    if (LevelHud* hud = Hud()) {
        hud->SetHeart(hp);
        hud->ShowHurt();
    }
    Continue();
    level::SendGameEvent(analytics::kActionTap);
}

void GameManager::OnChangeColor(int color) {
    if (color < 0 || color > 3) {
        engine::Log::Warning("GameManager: no level colour " + std::to_string(color));
        return;
    }
    if (LevelHud* hud = Hud()) hud->ShowChangeColor(color);
    Global::Instance().nowColor = color;
    SetFog(color);
    SetSkyBox(color);
    if (RoadManager* road = roadMgr.get()) road->SetRoad(color);
    if (Player* car = player.get()) car->ShowChangeColorEffect(color);
}

void GameManager::Scoring() {
    combo += 1;
    int points = combo + 25;
    score += points;
    if (LevelHud* hud = Hud()) {
        hud->SetCombo(combo);
        hud->AddScore(points, Global::Instance().nowColor);
        hud->SetScore(score);
    }
}

// --- End of level, pause ---------------------------------------------------

void GameManager::GameOver(bool isWin) {
    Global& global = Global::Instance();
    global.isGameOver = true;
    global.isGaming = false;
    global.isPause = false;
    MusicManager::Instance().PauseMusic();
    StopFollowing();
    LogSongDrift();
    LevelScreens& screens = LevelScreens::Instance();
    if (isWin) {
        if (LevelHud* hud = Hud()) hud->GameOver();
        level::SendGameEvent(analytics::kActionWin, static_cast<int>(startTime));
        engine::Log::Info("GameManager: level won, " + std::to_string(hitCount) + "/" +
                          std::to_string(totalCount) + ", score " + std::to_string(score));
        if (screens.showResult) screens.showResult(true, score, hitCount, totalCount, hitCoin);
        return;
    }
    if (reviveTime > 0) {
        reviveTime -= 1;
        if (screens.showRevive) {
            screens.showRevive();
        } else {
            // No revive offer to show: it counts as declined.
            GameOver(false);
        }
        return;
    }
    level::SendGameEvent(analytics::kActionFail, static_cast<int>(startTime));
    if (LevelHud* hud = Hud()) hud->GameOver();
    engine::Log::Info("GameManager: level lost, " + std::to_string(hitCount) + "/" +
                      std::to_string(totalCount) + ", score " + std::to_string(score));
    if (screens.showResult) screens.showResult(false, score, hitCount, totalCount, hitCoin);
}

void GameManager::Pause() {
    Global& global = Global::Instance();
    global.isGaming = false;
    global.isPause = true;
    MusicManager::Instance().PauseMusic();
    StopFollowing();
}

void GameManager::Continue() {
    Global& global = Global::Instance();
    global.isGaming = true;
    global.isPause = false;
    // Realigned while still paused, so the jump is silent.
    if (isPlaying) AlignSong();
    MusicManager::Instance().ResumeMusic();
}

void GameManager::SetFog(int fogId) {
    if (fogId < 0 || fogId > 3) return;
    level::Look(*this).fogColor = engine::Color::FromHex(Global::Instance().fogColors[fogId])
                                      .value_or(engine::Color::White());
}

void GameManager::SetSkyBox(int skyBoxId) {
    if (skyBoxId < 0 || static_cast<size_t>(skyBoxId) >= skyboxs.size()) return;
    engine::RenderSettings& look = level::Look(*this);
    look.skybox = skyboxs[skyBoxId];
    look.RefreshAmbient();
}

}  // namespace tempolane
