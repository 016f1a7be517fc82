#pragma once
// Keeps a game clock on a song. Frame time and the sound device's clock drift
// apart, so once a frame the clock is compared with where the song says it
// should be, and the next frames run a little faster or slower (a few percent
// at most) until the two agree. The clock never steps back: after a stall of
// the game it jumps forward to the song, and after a stall of the song (the
// device starved) the song is moved up to the clock instead.
// Pure policy: the caller applies the answer to its frame time and its song.

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class ClockSync {
  public:
    struct Settings {
        double deadband = 0.0005;  // errors below this are left alone
        double maxTrim = 0.05;     // the rate moves at most this far from 1
        double settle = 0.1;       // an error is worked off over about this long
        // A device that runs steadily fast or slow is learnt over about this
        // long, so the clock then sits on the song instead of trailing it.
        double learn = 0.3;
        double snapAfter = 0.05;  // this far apart, one of the two jumps to the other
    };
    struct Correction {
        float rate = 1.0f;      // scales the frame time from the next frame on
        float catchUp = 0.0f;   // seconds added once to the next frame
        bool moveSong = false;  // the song lags far behind: move it to the clock
    };
    struct Drift {
        double max = 0.0;
        double p99 = 0.0;
        size_t frames = 0;
    };

    ClockSync() = default;
    explicit ClockSync(Settings settings) : settings_(settings) {}

    // `clock` is the game clock now; `target` is where the song puts it now;
    // `frame` is the length of the frame that just ran.
    Correction Follow(double clock, double target, double frame);
    // Forgets the drift seen so far and the device's learnt rate (a new song or level).
    void Reset();
    // |clock - target| over every Follow since the last Reset: the max exactly,
    // the p99 to the next kDriftBin above it (and never above the max).
    Drift drift() const;

    // The drift log is a fixed histogram, so following a song of any length
    // allocates nothing from frame to frame.
    static constexpr double kDriftBin = 0.0001;
    static constexpr size_t kDriftBins = 1000;  // up to 100 ms; the last bin holds the rest

  private:
    void Record(double drift);

    Settings settings_;
    std::array<uint32_t, kDriftBins> driftBins_{};
    size_t driftFrames_ = 0;
    double driftMax_ = 0.0;
    double learnt_ = 0.0;  // the steady part of the trim
};

}  // namespace engine
