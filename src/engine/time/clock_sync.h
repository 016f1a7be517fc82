#pragma once
// Keeps a game clock on a song. Frame time and the sound device's clock drift
// apart, so once a frame the clock is compared with where the song says it
// should be, and the next frames run a little faster or slower (a few percent
// at most) until the two agree. The clock never steps back; it jumps forward
// only when it has fallen far behind (a stall of the game, not of the song).
// Pure policy: the caller applies the answer to its frame time.

#include <cstddef>
#include <vector>

namespace engine {

class ClockSync {
  public:
    struct Settings {
        double deadband = 0.0005;  // errors below this are left alone
        double maxTrim = 0.05;     // the rate moves at most this far from 1
        double settle = 0.1;       // an error is worked off over about this long
        double snapAfter = 0.05;   // a clock this far behind jumps to the song
    };
    struct Correction {
        float rate = 1.0f;     // scales the frame time from the next frame on
        float catchUp = 0.0f;  // seconds added once to the next frame
    };
    struct Drift {
        double max = 0.0;
        double p99 = 0.0;
        size_t frames = 0;
    };

    ClockSync() = default;
    explicit ClockSync(Settings settings) : settings_(settings) {}

    // `clock` is the game clock now; `target` is where the song puts it now.
    Correction Follow(double clock, double target);
    // Forgets the drift seen so far (a new song or level).
    void Reset() { drift_.clear(); }
    // |clock - target| over every Follow since the last Reset.
    Drift drift() const;

  private:
    Settings settings_;
    std::vector<float> drift_;
};

}  // namespace engine
