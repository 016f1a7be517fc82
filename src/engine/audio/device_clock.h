#pragma once
// Where a sound device is in its output, read from the steady clock. The
// device asks for a block whenever it has room, but the calls come late and
// early by milliseconds (schedulers, sleeps that wake on whole milliseconds),
// so reading the position from the latest call alone makes it stall and
// leap. Instead a delay-locked loop learns when each block is really due and
// the device's true period; between calls the answer runs on a straight line
// toward the next block's due time, and a call only bends that line, so it
// never jumps. The answer never moves backwards and never runs more than one
// block past what the device was given.

#include <cstddef>
#include <cstdint>

namespace engine {

class DeviceClock {
  public:
    struct Settings {
        int rate = 48000;
        // How fast the loop follows the device (Hz): lower is smoother, higher
        // follows a changing rate sooner. It starts wide, so a device that
        // runs fast or slow is learnt within a second or two, then narrows.
        double bandwidth = 0.2;
        double startBandwidth = 1.0;
        // A call this far from when it was due starts the loop again (a stall).
        double relockAfter = 0.05;
    };

    DeviceClock() = default;
    explicit DeviceClock(Settings settings) : settings_(settings) {}

    // The device asks at `now` for `frames` frames, starting at its frame `first`.
    void Block(int64_t first, size_t frames, double now);
    // The device frame starting to play at `now` (0 before the first block).
    double FrameAt(double now) const;
    // Seconds from `now` until the device next asks for a block (its due time).
    double UntilNextBlock(double now) const;
    // Device seconds per steady second, as learnt (1 before the first block).
    double pace() const;

  private:
    double Line(double now) const;
    void Lock(int64_t first, size_t frames, double now);

    Settings settings_;
    bool locked_ = false;
    double lockedAt_ = 0.0;
    double perFrame_ = 0.0;  // learnt steady seconds per device frame
    double due_ = 0.0;       // when the block after the latest is due
    int64_t next_ = 0;       // its first frame
    size_t frames_ = 0;      // the latest block's length
    // The line the answer runs on: through (at_, from_) with `slope_` frames a second.
    double at_ = 0.0;
    double from_ = 0.0;
    double slope_ = 0.0;
    mutable double highest_ = 0.0;  // the answer only moves forward
};

}  // namespace engine
