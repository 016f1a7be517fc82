/*
 * Returns the pinned second if there is one, otherwise the system clock's whole seconds.
 */
#include "engine/time/wall_clock.h"

#include <chrono>

namespace engine {

int64_t WallClock::NowSeconds() const {
    if (pinned_) return *pinned_;
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
