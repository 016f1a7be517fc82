#include "engine/window/frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::Clock::duration FramePacer::Remaining(int fps, Clock::time_point now) const {
    if (fps <= 0 || last_ == Clock::time_point{}) return Clock::duration::zero();
    auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto due = last_ + period;
    return due > now ? due - now : Clock::duration::zero();
}

void FramePacer::Wait(int fps) {
    auto now = Clock::now();
    auto remaining = Remaining(fps, now);
    if (remaining > Clock::duration::zero()) std::this_thread::sleep_for(remaining);
    last_ = Clock::now();
}

}  // namespace engine
