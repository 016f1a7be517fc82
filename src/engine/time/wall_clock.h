#pragma once
// The wall clock: whole seconds since 1970-01-01 UTC. Tests and simulations
// can pin it (and move it) to check what happens over hours of real time.

#include <cstdint>
#include <optional>

namespace engine {

class WallClock {
  public:
    int64_t NowSeconds() const;
    void Pin(int64_t secondsSinceEpoch) { pinned_ = secondsSinceEpoch; }
    void Advance(int64_t seconds) {
        if (pinned_) *pinned_ += seconds;
    }
    void Unpin() { pinned_.reset(); }
    bool pinned() const { return pinned_.has_value(); }

  private:
    std::optional<int64_t> pinned_;
};

}  // namespace engine
