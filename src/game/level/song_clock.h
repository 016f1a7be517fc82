#pragma once
// Keeps the level clock on the song the player hears: where the song stands,
// how far the clock has strayed from it, and the player's latency setting.
// It holds the level's music player by handle (a destroyed one reads as none)
// and trims the engine's frame time, so the car, the notes and the level clock
// all move with each correction.

#include <optional>

#include "engine/scene/object.h"
#include "engine/time/clock_sync.h"

namespace engine {
class AudioSource;
class Time;
}  // namespace engine

namespace tempolane {

class SongClock {
  public:
    // The song starts this far into the level clock.
    explicit SongClock(double songDelay) : songDelay_(songDelay) {}

    void SetPlayer(engine::AudioSource* player);
    // A new level: no drift seen yet, nothing aligned.
    void Reset();

    // Once the song plays, every running frame: keeps the clock (`clock`, where
    // this frame began) on the song by the engine's frame time. `ahead` is the
    // sound device's output latency.
    void Follow(double clock, engine::Time& time, double ahead);
    // The song starts (or resumes) where the clock is.
    void Align(double clock, double ahead);
    // The clock runs on its own again, at the normal rate.
    void Stop(engine::Time& time);

    // How far the level clock strayed from the song this level (0 without sound).
    engine::ClockSync::Drift drift() const { return sync_.drift(); }
    // The player's latency setting in seconds, read when the song starts or resumes.
    double latencyOffset() const { return latencyOffset_; }
    void LogDrift() const;

  private:
    // Where the playing song is; none while it is not playing.
    std::optional<double> Position() const;

    const double songDelay_;
    engine::Ref<engine::AudioSource> player_;
    engine::ClockSync sync_;
    bool aligned_ = false;
    double alignedAt_ = 0.0;  // where the song was last moved to
    double latencyOffset_ = 0.0;
};

}  // namespace tempolane
