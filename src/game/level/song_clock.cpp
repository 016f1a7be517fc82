#include "game/level/song_clock.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/data_manager.h"
#include "core/save_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/time/time.h"

namespace tempolane {

namespace {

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

void SongClock::SetPlayer(engine::AudioSource* player) {
    player_ = engine::Ref<engine::AudioSource>(player);
}

void SongClock::Reset() {
    aligned_ = false;
    sync_.Reset();
}

std::optional<double> SongClock::Position() const {
    engine::AudioSource* player = player_.get();
    if (!player || !player->isPlaying()) return std::nullopt;
    return player->time();
}

// The car reaches a row when the song reaches the row's time, so once the song
// plays the clock follows what the player hears: the song's position, less the
// player's latency setting, one song delay in.
void SongClock::Follow(double clock, engine::Time& time, double ahead) {
    std::optional<double> song = Position();
    if (!song) {
        Stop(time);
        return;
    }
    if (!aligned_) {
        Align(clock, ahead);
        return;
    }
    // Until its first sample is heard, the song holds where it was aligned.
    if (*song <= alignedAt_) return;
    // The clock stands where this frame began; the song is read a little
    // later, by however long the frame took to get here.
    double target = *song - time.secondsIntoFrame() + songDelay_ - latencyOffset_;
    engine::ClockSync::Correction step = sync_.Follow(clock, target, time.deltaTime());
    time.SetRateTrim(step.rate);
    time.AddCatchUp(step.catchUp);
    if (step.moveSong) {
        engine::Log::Info("GameManager: the song fell " +
                          std::to_string(static_cast<int>((clock - target) * 1000.0)) +
                          " ms behind the level clock; it is moved up");
        Align(clock, ahead);
    }
}

// Ahead by the time its first sample takes to reach the player: a song that
// starts a frame late starts that much in, and after a pause both go on together.
void SongClock::Align(double clock, double ahead) {
    latencyOffset_ = ReadLatencyOffset();
    const double lead = ahead + latencyOffset_;
    alignedAt_ = std::max(0.0, clock - songDelay_ + lead);
    if (engine::AudioSource* player = player_.get(); player && player->clip())
        player->SetTime(std::clamp(alignedAt_, 0.0, static_cast<double>(player->clip()->length())));
    aligned_ = true;
}

void SongClock::Stop(engine::Time& time) {
    aligned_ = false;
    time.SetRateTrim(1.0f);
}

void SongClock::LogDrift() const {
    engine::ClockSync::Drift drift = sync_.drift();
    if (drift.frames == 0) return;
    auto ms = [](double seconds) { return std::to_string(seconds * 1000.0); };
    engine::Log::Info("GameManager: level clock against the song over " +
                      std::to_string(drift.frames) + " frames: max " + ms(drift.max) + " ms, p99 " +
                      ms(drift.p99) + " ms");
}

}  // namespace tempolane
