#pragma once
// Holds a frame loop to a target frame rate by sleeping until each frame is
// due. Vsync alone would run the loop at the display's rate, or without bound
// on a display that has none (a virtual one); the pacer caps it either way.
// Frames are due on a steady cadence, so the sleeps' overshoot does not add
// up; a frame that ran more than a whole period late starts a new cadence
// instead of making the next ones hurry.

#include <chrono>

namespace engine {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // Sleeps until the next frame is due at `fps` (0: no cap).
    void Wait(int fps);
    // When the frame after one that ends at `now` is due, and moves the cadence on.
    Clock::time_point Next(int fps, Clock::time_point now);

  private:
    Clock::time_point due_{};
};

}  // namespace engine
