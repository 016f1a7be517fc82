#pragma once
// Work handed from worker threads to the main thread. Workers Post; the
// engine drains the queue between frames, so callbacks run on the main thread.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    void Post(std::function<void()> work);
    // Runs everything posted so far; work posted while draining waits for the
    // next drain. A job that throws is logged and the others still run.
    size_t Drain();
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
