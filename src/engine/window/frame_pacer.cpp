/*
 * Works out when each frame is due from a stored due time, and sleeps only if that is still ahead.
 */
#include "engine/window/frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::Clock::time_point FramePacer::Next(int fps, Clock::time_point now) {
    if (fps <= 0) {
        due_ = {};
        return now;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // At 50 fps with a frame due at 100 ms, arriving at 115 returns 100 and keeps 120; arriving at
    // 121 restarts there.
    const bool fresh = due_ == Clock::time_point{} || now > due_ + period;
    const Clock::time_point wake = fresh ? now : due_;
    due_ = wake + period;
    return wake;
}

void FramePacer::Wait(int fps) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point wake = Next(fps, now);
    if (wake > now) std::this_thread::sleep_until(wake);
}

}  // namespace engine
