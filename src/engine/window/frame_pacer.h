#pragma once
// Holds a frame loop to a target frame rate by sleeping out what is left of
// each frame. Vsync alone would run the loop at the display's rate, or without
// bound on a display that has none (a virtual one); the pacer caps it either way.
// A frame that ran late does not make the next ones hurry.

#include <chrono>

namespace engine {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // Sleeps until the next frame is due at `fps` (0: no cap) and returns when it is.
    void Wait(int fps);
    // How long Wait would sleep at `now` (for tests).
    Clock::duration Remaining(int fps, Clock::time_point now) const;

  private:
    Clock::time_point last_{};
};

}  // namespace engine
