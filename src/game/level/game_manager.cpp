/*
 * Runs a level from its reset through waiting, the start move, running, pauses and a revive to the
 * result. Commands come in through Handle, while Update advances the level clock, starts the song
 * and hands the same bend to road, notes and car. phase_ is the one state behind this, and
 * PublishPhase mirrors it into Global's flags for code such as ControlManager. Reset has to come
 * before play, because it picks the chart and prepares everything sized from it.
 */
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
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tasks/tasks.h"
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
#include "game/level/window_peak.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

namespace {

constexpr float kBendPeriod = 10.0f;
constexpr float kBendAmplitude = 0.2f;
constexpr float kCarStraighten = 10.0f;
// Degrees the body turns per unit of sideways step in a frame of 1/kTargetFrameRate s.
constexpr float kTurnPerUnit = 20.0f;
// Without the song's audio the level runs this long past the chart's last row.
constexpr float kTailWithoutAudio = 2.0f;

// Swings between -0.2 and 0.2 and starts from 0. A full swing takes 2 pi times kBendPeriod, about
// 63 s, with the first peak near 15.7 s.
float Bend(float startTime) {
    return std::sin(startTime / kBendPeriod) * kBendAmplitude;
}

void PlayEffect(const char* name) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(name, EffectVolume(name));
}

// The most entries of `kind` whose times fall within one span of `seconds`.
size_t MostEntriesWithin(const NoteConfig& chart, float seconds, ChartKey kind) {
    std::vector<float> times;
    for (const auto& group : chart.infoList)
        for (const NoteData& entry : group)
            if (ChartKeyOf(entry.pressKey) == kind) times.push_back(entry.time / 1000.0f);
    // The times were collected group by group, and groups need not be in time order.
    std::sort(times.begin(), times.end());
    return MostWithin(times, seconds);
}

engine::GameObject* CarMount(Player* player) {
    return player ? player->carParent.get() : nullptr;
}

}  // namespace

// Returns a reference so that Pause can set and Continue can clear one cause without touching the
// others. The return after the switch serves only a value outside the enum.
bool& PauseCause::operator[](Kind kind) {
    switch (kind) {
        case Player:
            return player;
        case Focus:
            return focus;
        case Network:
            return network;
        case Warning:
            return warning;
    }
    return player;
}

// The screens are reached through callbacks that may be unset, so each is tested before it is
// called.
LevelScreens& LevelScreens::Instance() {
    return GameContext::Current().Get<LevelScreens>();
}

// Null when there is no game context, which callers have to check, as BeatPulse and ControlManager
// do.
GameManager* GameManager::instance() {
    return GameContext::Exists() ? GameContext::Current().Registered<GameManager>() : nullptr;
}

void GameManager::Describe(engine::FieldVisitor& v) {
    v.Ref("roadMgr", roadMgr);
    v.Ref("noteMgr", noteMgr);
    v.Ref("player", player);
    v.Ref("control", control);
    v.Nested("skyboxs", [this](const engine::Json& list, const engine::Fields&) {
        // A value that is not a list leaves the present skies alone. Otherwise the order in the
        // list matters, since SetSkyBox uses the level colour as the index.
        if (!list.is_array()) return;
        skyboxs.clear();
        for (const engine::Json& sky : list)
            skyboxs.push_back(engine::Material::FromJson(sky, engine::TemplateTextures(*this),
                                                         "GameManager skyboxs"));
    });
}

LevelHud* GameManager::Hud() const {
    const auto& hud = LevelScreens::Instance().hud;
    return hud ? hud() : nullptr;
}

void GameManager::Awake() {
    GameContext::Current().Register(this);
    level::SetUpLayers(level::Physics(*this));
    command::Listen(this, [this](const LevelCommand& command) { Handle(command); });
    // Comes after registering and listening, so the manager is already known and subscribed when
    // its object goes inactive.
    gameObject()->SetActive(false);
}

void GameManager::Start() {
    targetFrameRate_ = kTargetFrameRate;
    level::Clock(*this).SetTargetFrameRate(kTargetFrameRate);
    level::Tasks(*this).After(this, 0.1f, [this] { ResetRoad(); });
    PublishPhase();
}

void GameManager::SetPhase(LevelPhase phase) {
    phase_ = phase;
    // Forgets the causes whenever the phase is anything but Paused, so the next pause is not held
    // by a cause left from an earlier one.
    if (phase != LevelPhase::Paused) causes_ = PauseCause{};
    PublishPhase();
}

void GameManager::PublishPhase() const {
    Global& global = Global::Instance();
    // During a pause isNewGame follows the phase that is held. A level paused before its first
    // touch therefore has both isNewGame and isPause set, and ControlManager tests isPause first
    // so that a touch does not start it.
    const LevelPhase shown = phase_ == LevelPhase::Paused ? held_ : phase_;
    global.isNewGame = shown == LevelPhase::Waiting;
    global.isGaming = phase_ == LevelPhase::Running;
    global.isPause = phase_ == LevelPhase::Paused;
    global.isGameOver = phase_ == LevelPhase::Reviving || phase_ == LevelPhase::Over;
}

void GameManager::Init() {
    Reset();
}

// The order matters. chart_ is chosen first because the count, the notes, the gates and the level
// length are read from it, startTime is zeroed before ResetRoad bends the road by it, and
// PrepareGates and PrepareHitEffects run before PrepareFrames counts what exists.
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
        chart_ = song->noteConfig;
    } else {
        engine::Log::Warning("GameManager: song " + std::to_string(global.musicId) +
                             " has no chart; the level has nothing on the road");
        // An empty chart rather than null lets the rest of the class dereference chart_ without a
        // check.
        chart_ = std::make_shared<const NoteConfig>();
    }
    CarData* car = CarManager::Instance().GetCarData(global.selectCarId);
    hp = car ? car->HPBuffs : 1;
    if (!car)
        engine::Log::Warning("GameManager: no car " + std::to_string(global.selectCarId) +
                             "; the level starts with one heart");
    if (LevelHud* hud = Hud()) hud->SetHeart(hp);

    totalCount = 0;
    for (const auto& group : chart_->infoList)
        for (const NoteData& entry : group)
            if (CountsForResult(ChartKeyOf(entry.pressKey))) ++totalCount;
    hitCount = 0;
    hitCoin = 0;
    if (NoteManager* notes = noteMgr.get()) notes->Reset(*chart_);
    if (RoadManager* road = roadMgr.get()) road->Reset();
    startTime = 0.0f;
    clock_ = 0.0;
    StopFollowing();
    song_.Reset();
    song_.SetPlayer(MusicPlayer());
    runningFrom_ = 0;
    SetPhase(LevelPhase::Waiting);
    MusicManager::Instance().StopMusic();
    ResetRoad();
    if (Player* car3d = player.get()) {
        car3d->Reset();
        car3d->SetCar(global.selectCarId);
    }
    PrepareGates();
    PrepareHitEffects();
    PrepareFrames();
    if (ControlManager* steering = control.get()) steering->ResetLevel();
    musicTime = MusicManager::Instance().GetMusicLength();
    if (musicTime <= 0.0f) {
        musicTime = LevelLength(*chart_);
        engine::Log::Warning("GameManager: the music player holds no audio; the level lasts " +
                             std::to_string(musicTime) + " s, to the end of its chart");
    }
    // levelLength_ stays fixed for the whole level, while Update overwrites musicTime with the
    // time left.
    levelLength_ = musicTime;
    score = 0;
    combo = 0;
    reviveTime = 1;
}

// Takes the latest entry of all, as the order is not relied on. A last entry at 61500 ms gives
// 61.5 + 2 = 63.5 s, and an empty chart gives 2 s.
float GameManager::LevelLength(const NoteConfig& chart) const {
    float last = 0.0f;
    for (const auto& group : chart.infoList)
        for (const NoteData& entry : group) last = std::max(last, entry.time);
    return last / 1000.0f + kTailWithoutAudio;
}

engine::AudioSource* GameManager::MusicPlayer() const {
    engine::GameObject* object = scene().Find(MusicManager::kMusicPlayerName);
    return object ? object->GetComponent<engine::AudioSource>() : nullptr;
}

// Both get the same bend before either refreshes, so the notes lie along the same curve as the
// road.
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
    // Asked for now, ahead of the moment in Update when the song has to sound.
    MusicManager::Instance().PreloadMusic(global.musicId, nullptr);
    Player* car = player.get();
    // Without a car nothing would call back at the end of the start move, so the level stays in
    // Waiting.
    if (!car) return;
    SetPhase(LevelPhase::StartMove);
    // The callback fires later, when the level may have been reset or left. It therefore looks the
    // manager up again and acts only if the start move is still on.
    engine::Ref<GameManager> self(this);
    car->call = [self] {
        GameManager* manager = self.get();
        if (!manager || manager->phase_ != LevelPhase::StartMove) return;
        manager->startTime = 0.0f;
        manager->clock_ = 0.0;
        // Running begins with the next step: a callback in step 500 makes 501 the first.
        // Components updated before and after the car in step 500 then agree that the level was
        // not running yet.
        manager->runningFrom_ = level::Clock(*manager).stepCount() + 1;
        manager->SetPhase(LevelPhase::Running);
    };
    car->isStartAnimation = true;
}

// The phase alone is not enough, since it already says Running during the rest of the step in
// which the start move ends. ControlManager asks this too before it steers.
bool GameManager::RunsThisStep() const {
    return phase_ == LevelPhase::Running && level::Clock(*this).stepCount() >= runningFrom_;
}

void GameManager::Update(float dt) {
    Global& global = Global::Instance();
    if (!RunsThisStep()) return;
    if (engine::GameObject* mount = CarMount(player.get())) {
        engine::Transform& t = mount->transform();
        // Turns the body back to straight by a share of the remaining angle, a twelfth in a frame
        // of 1/120 s. The clamp stops frames longer than 0.1 s from turning it past straight.
        float step = std::clamp(dt * kCarStraighten, 0.0f, 1.0f);
        t.SetRotation(glm::slerp(t.rotation(), engine::FromEuler({0.0f, 180.0f, 0.0f}), step));
    }
    AdvanceClock(dt);
    // isPlaying lets this happen once per level. It stays set through pauses and a revive, where
    // Resume carries the song on instead of starting it anew.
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
    // From the clock, not counted down: a float summed over 100,000 frames drifts.
    const double left = levelLength_ - clock_;
    musicTime = static_cast<float>(left);
    // The song starts kSongDelay late on the level clock, so it ends that much after levelLength_.
    // With a delay of 1 s, a song of 180 s ends at clock 181, where `left` is -1.
    if (left <= -kSongDelay) GameOver(true);
}

// --- The level clock on the song ---------------------------------------------

// Both floats are read from the one clock, summed in double: added up frame
// by frame in float they would drift apart over a long song.
void GameManager::AdvanceClock(float dt) {
    clock_ += dt;
    startTime = static_cast<float>(clock_);
}

// Runs after AdvanceClock, so song_ is given this frame's clock. Before the song has started there
// is no position to follow.
void GameManager::FollowSong() {
    engine::Time& time = level::Clock(*this);
    if (isPlaying)
        song_.Follow(clock_, time, OutputLatency());
    else
        song_.Stop(time);
}

double GameManager::OutputLatency() const {
    engine::AudioBackend* audio = scene().Get<engine::AudioBackend>();
    return audio ? audio->outputLatency() : 0.0;
}

void GameManager::StopFollowing() {
    if (gameObject()) song_.Stop(level::Clock(*this));
}

// --- Commands ------------------------------------------------------------

void GameManager::Handle(const LevelCommand& command) {
    Global& global = Global::Instance();
    // No command, Pause and BackHome included, has an effect unless Global names a known song and
    // a known car.
    if (!MusicManager::Instance().GetMusicData(global.musicId) ||
        !CarManager::Instance().GetCarData(global.selectCarId))
        return;
    // Contacts still reported in the step that ended the level change nothing.
    const bool ended = phase_ == LevelPhase::Reviving || phase_ == LevelPhase::Over;
    if (ended && command::IsContact(command.kind)) return;
    LevelHud* hud = Hud();
    switch (command.kind) {
        case Command::PlayerMove:
            if (phase_ == LevelPhase::Running) OnPlayerMove(command.value);
            break;
        case Command::Damage:
            OnDamage();
            break;
        case Command::GameStart:
            // A second touch during the start move sends nothing through, because the phase has
            // already left Waiting.
            if (phase_ != LevelPhase::Waiting) break;
            if (hud) hud->StartGame();
            StartPlay();
            PlayEffect("FX_Start");
            break;
        case Command::Restart:
            OnRestart();
            break;
        case Command::HitCoin:
            OnHitCoin();
            break;
        case Command::Pause:
            Pause();
            break;
        case Command::Hit:
            OnHit();
            break;
        case Command::Revive:
            OnRevive();
            break;
        case Command::BackHome:
            level::SendGameEvent(analytics::kActionBack, static_cast<int>(startTime));
            Leave();
            break;
        case Command::ChangeColor:
            OnChangeColor(command.colour);
            break;
        case Command::Continue:
            Continue();
            break;
        case Command::Miss:
            // A miss costs the combo only; score, hearts and hitCount stay.
            combo = 0;
            if (hud) hud->SetCombo(0);
            break;
    }
}

// `x` is the target position itself, not a step. At 120 fps a step of 0.1 turns the body 2
// degrees; at 60 fps the same drag makes a step of 0.2 over two such frames, again 2 degrees. A
// frame time of 0 counts as one frame to avoid dividing by it.
void GameManager::OnPlayerMove(float x) {
    engine::GameObject* mount = CarMount(player.get());
    if (!mount) return;
    engine::Transform& t = mount->transform();
    engine::Vec3 position = t.position();
    float old = position.x;
    // The body turns by how fast it moves sideways, so a long frame's step
    // turns it, and widens its collider, no more than the same drag at 120 fps.
    const float dt = level::Clock(*this).deltaTime();
    const float frames = dt > 0.0f ? dt * static_cast<float>(kTargetFrameRate) : 1.0f;
    t.SetEulerAngles({0.0f, 180.0f + kTurnPerUnit * (x - old) / frames, 0.0f});
    position.x = x;
    t.SetPosition(position);
}

void GameManager::OnDamage() {
    float now = static_cast<float>(level::Clock(*this).time());
    // Measured on the engine's clock, not the level's. A hit inside the cool-down returns before
    // lastDamage is set, so it does not lengthen the cool-down.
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
    // Works from an ended or paused level as well, since Reset puts the phase back to Waiting
    // whatever it was.
    Reset();
    if (LevelHud* hud = Hud()) hud->Reset(false);
}

void GameManager::OnHitCoin() {
    PlayEffect("FX_Coin");
    Utils::Vibrate(50);
    // Coins raise the combo and the score through Scoring but not hitCount, so they do not move
    // the progress bar.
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
    if (phase_ != LevelPhase::Reviving) return;
    // The level clock stood still while Reviving, so the chart goes on from where the car failed.
    // The revive itself was already used up in GameOver.
    SetPhase(LevelPhase::Running);
    CarData* car = CarManager::Instance().GetCarData(Global::Instance().selectCarId);
    hp = car ? car->HPBuffs : 1;
    if (LevelHud* hud = Hud()) {
        hud->SetHeart(hp);
        hud->ShowHurt();
    }
    Resume();
    level::SendGameEvent(analytics::kActionTap);
}

void GameManager::OnChangeColor(int color) {
    // Refused before anything changes, so fog, sky, road and nowColor are not left on different
    // colours.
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
    // The combo is raised first, so three hits in a row from zero give 26, 27 and 28 points, 81
    // together. After a miss the next hit is worth 26 again.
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
    // Decided before reviveTime is lowered below. With one revive, the first loss goes to Reviving
    // and the second to Over; a win goes straight to Over. Setting the phase first also makes
    // Handle ignore further contacts.
    SetPhase(!isWin && reviveTime > 0 ? LevelPhase::Reviving : LevelPhase::Over);
    MusicManager::Instance().PauseMusic();
    StopFollowing();
    song_.LogDrift();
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

// A level is held before its first touch, in its start move or while it runs;
// an ended one has nothing to hold.
void GameManager::Pause(PauseCause::Kind cause) {
    if (phase_ == LevelPhase::Reviving || phase_ == LevelPhase::Over) return;
    // Only the first cause stores the held phase. A second one arriving during the pause would
    // otherwise store Paused itself, and the level could not return to what it was doing.
    if (phase_ != LevelPhase::Paused) {
        held_ = phase_;
        phase_ = LevelPhase::Paused;
    }
    causes_[cause] = true;
    PublishPhase();
    MusicManager::Instance().PauseMusic();
    StopFollowing();
}

void GameManager::Continue(PauseCause::Kind cause) {
    if (phase_ != LevelPhase::Paused) return;
    causes_[cause] = false;
    // The level goes on when the last cause is gone. Paused by both Player and Focus, it stays
    // paused after Continue for Player and resumes after Continue for Focus.
    if (causes_.any()) return;
    SetPhase(held_);
    Resume();
}

// Leaving ends a level whatever it was doing: one left while paused is over,
// and nothing can continue it.
void GameManager::Leave() {
    // A level that has not been started stays in Waiting, as there is no play to end. For a paused
    // one held_ is ignored, and SetPhase clears the causes.
    if (phase_ == LevelPhase::Waiting || phase_ == LevelPhase::Over) return;
    SetPhase(LevelPhase::Over);
    MusicManager::Instance().PauseMusic();
    StopFollowing();
}

void GameManager::Resume() {
    // Realigned while still paused, so the jump is silent.
    if (isPlaying) song_.Align(clock_, OutputLatency());
    MusicManager::Instance().ResumeMusic();
}

void GameManager::SetFog(int fogId) {
    if (fogId < 0 || fogId > 3) return;
    // A colour text that cannot be read gives white fog.
    level::Look(*this).fogColor = engine::Color::FromHex(Global::Instance().fogColors[fogId])
                                      .value_or(engine::Color::White());
}

// What a gate shows is made now: the sweeps that can run at once, every sky's
// average colour, and every colour's textures held ready on the device, so a
// gate's frame costs no more than any other.
void GameManager::PrepareGates() {
    engine::RenderSettings& look = level::Look(*this);
    // Emptied first, so that a restart does not pile the same textures up again. The list shares
    // ownership, which keeps them alive until the next reset.
    look.ready.clear();
    auto ready = [&look](const std::vector<std::shared_ptr<engine::Texture>>& textures) {
        for (const auto& texture : textures)
            if (texture) look.ready.push_back(texture);
    };
    for (const auto& sky : skyboxs)
        if (sky) {
            look.PrepareSky(*sky);
            if (auto texture = sky->mainTexture()) look.ready.push_back(std::move(texture));
        }
    if (RoadManager* road = roadMgr.get()) {
        ready(road->roadTextures);
        ready(road->tunnelTextures);
    }
    if (Player* car3d = player.get()) {
        ready(car3d->changeColorTextures);
        ready(car3d->hitTextures);
        // As many sweeps overlap as gates fall within one sweep's time. If a sweep took 1 s, gates
        // at 10.0, 10.4 and 12.0 s would need two.
        car3d->PrepareSweeps(MostEntriesWithin(*chart_, Player::kSweepTime, ChartKey::Gate));
    }
}

void GameManager::PrepareHitEffects() {
    NoteManager* notes = noteMgr.get();
    engine::GameObject* mount = CarMount(player.get());
    // The effects are prepared on the car's mount, so without a car or notes there is nothing to
    // prepare.
    if (notes && mount) notes->PrepareEffects(*mount);
}

// Gives the engine's per-frame lists room for the most this level has at once,
// so that no running frame allocates: what is there now, plus what the chart
// places near the car.
void GameManager::PrepareFrames() {
    const NoteManager* notes = noteMgr.get();
    if (!notes) return;
    const NoteManager::NearPeak near = notes->MostNear();
    engine::Scene& world = scene();
    world.Reserve(world.activeComponentCount() + near.components, near.objects);
    engine::PhysicsWorld& physics = level::Physics(*this);
    physics.Reserve(physics.colliderCount() + near.colliders);
    engine::TaskScheduler& tasks = level::Tasks(*this);
    // Leaves room for one more task per object near the car, and the sound manager is given the
    // same number for its shots.
    tasks.Reserve(tasks.count() + near.objects);
    if (SoundManager* sound = SoundManager::Instance()) sound->PrepareShots(near.objects);
}

void GameManager::SetSkyBox(int skyBoxId) {
    // With fewer skies than colours, a colour change keeps the present sky while fog and road
    // still change.
    if (skyBoxId < 0 || static_cast<size_t>(skyBoxId) >= skyboxs.size()) return;
    engine::RenderSettings& look = level::Look(*this);
    look.skybox = skyboxs[skyBoxId];
    // Has to follow the assignment, since the ambient light is refreshed for the sky now in place.
    look.RefreshAmbient();
}

}  // namespace tempolane
