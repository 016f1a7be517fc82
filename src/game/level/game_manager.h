#pragma once
// Runs one level from set-up to result: resets the road, the chart, the car
// and the counters, handles every level command, keeps hearts, score, combo
// and counts, runs the level clock (the song starts one second in), bends the
// road, and ends the level with a win when the song is over or a loss when the
// hearts run out (with one revive offer per level).

#include <memory>
#include <string>
#include <vector>

#include "core/event_text.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/time/clock_sync.h"
#include "game/level/song_clock.h"
#include "core/chart/note_config.h"

namespace engine {
class AudioSource;
}

namespace tempolane {

class ControlManager;
class LevelHud;
class NoteManager;
class Player;
class RoadManager;
struct CarData;
struct LevelCommand;
struct MusicData;

// Where a level stands. Only the level controller moves it; the shared flags
// (isNewGame, isGaming, isPause, isGameOver) are written from it in one place.
enum class LevelPhase { Waiting, StartMove, Running, Paused, Reviving, Over };

// Why a level is held. A resume clears its own cause; the level goes on once
// none is left. The warning holds a level before its first touch.
struct PauseCause {
    enum Kind { Player, Focus, Network, Warning };
    bool player = false, focus = false, network = false, warning = false;
    bool& operator[](Kind kind);
    bool any() const { return player || focus || network || warning; }
};

class GameManager : public engine::ComponentOf<GameManager> {
  public:
    static constexpr float kSongDelay = 1.0f;
    static constexpr float kDamageCoolDown = 0.1f;
    static constexpr int kTargetFrameRate = 120;

    static GameManager* instance();

    engine::Ref<RoadManager> roadMgr;
    engine::Ref<NoteManager> noteMgr;
    engine::Ref<Player> player;
    // Where the steering is reset with each level.
    engine::Ref<ControlManager> control;
    std::vector<std::shared_ptr<engine::Material>> skyboxs;
    int hp = 0;
    int totalCount = 0;
    int hitCount = 0;
    int hitCoin = 0;
    float musicTime = 0.0f;  // seconds of the song left; the level ends past -kSongDelay
    float startTime = 0.0f;  // seconds the level has run, not when it started
    int score = 0;
    int combo = 0;
    int reviveTime = 1;  // revives left in this level, not a time
    bool isPlaying = false;
    float lastDamage = 0.0f;

    void Init();
    void Reset();
    void ResetRoad();
    void StartPlay();
    void GameOver(bool isWin);
    void Pause(PauseCause::Kind cause = PauseCause::Player);
    void Continue(PauseCause::Kind cause = PauseCause::Player);
    void SetFog(int fogId);
    void SetSkyBox(int skyBoxId);

    LevelPhase phase() const { return phase_; }
    // Whether the car, the clock and the steering move in this step: running,
    // and past the step in which the start move ended.
    bool RunsThisStep() const;
    // Seconds of song the level plays: the song's length, or the chart's without audio.
    // It ends one kSongDelay of running time after this.
    float levelLength() const { return static_cast<float>(levelLength_); }
    void SetLevelLength(float seconds) { levelLength_ = seconds; }

    // How far the level clock has strayed from the song this level (0 without sound).
    engine::ClockSync::Drift songDrift() const { return song_.drift(); }
    // The player's latency setting in seconds, read when the song starts or resumes.
    double latencyOffset() const { return song_.latencyOffset(); }

    // The frame rate the level asks the engine for (also set on the engine's clock).
    int targetFrameRate() const { return targetFrameRate_; }

    // "roadMgr", "noteMgr", "player", "control" (paths); "skyboxs" (materials).
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    // A level that stops running leaves the engine's clock untrimmed.
    void OnDisable() override { StopFollowing(); }

  private:
    void SetPhase(LevelPhase phase);
    // The song goes on where the clock is.
    void Resume();
    void Leave();
    void PublishPhase() const;
    void Handle(const LevelCommand& command);
    void OnPlayerMove(float x);
    void OnDamage();
    void OnRestart();
    void OnHitCoin();
    void OnHit();
    void OnRevive();
    void OnChangeColor(int color);
    void Scoring();
    float LevelLength(const NoteConfig& chart) const;
    LevelHud* Hud() const;
    void AdvanceClock(float dt);
    void FollowSong();
    void StopFollowing();
    void PrepareGates();
    void PrepareHitEffects();
    void PrepareFrames();
    double OutputLatency() const;
    // The level scene's music player, which the song clock holds.
    engine::AudioSource* MusicPlayer() const;

    int targetFrameRate_ = 0;
    LevelPhase phase_ = LevelPhase::Waiting;
    LevelPhase held_ = LevelPhase::Waiting;  // what a pause returns to
    PauseCause causes_;
    // The first step of running: the step the start move ends in is not one,
    // for the car as for the clock.
    uint64_t runningFrom_ = 0;
    double levelLength_ = 0.0;
    // The level clock summed in double; startTime and musicTime are read from it
    // (summed in float they lose whole milliseconds over a song).
    double clock_ = 0.0;
    SongClock song_{kSongDelay};
    // The song's chart as the music catalog holds it; never null once reset.
    std::shared_ptr<const NoteConfig> chart_ = std::make_shared<const NoteConfig>();
};

}  // namespace tempolane
