#pragma once
// Timed tasks: work that waits a number of seconds of game time, once or
// repeating. A task owned by a component stops when that component is
// disabled or destroyed; a task without an owner lives as long as the engine.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scene/object.h"

namespace engine {

class Component;
using TaskId = uint64_t;

class TaskScheduler {
  public:
    // Runs `work` once, `seconds` from now (0 means the next frame).
    TaskId After(Component* owner, float seconds, std::function<void()> work);
    // Runs `work` every `interval` seconds; the first run comes after
    // `firstDelay` (default: one interval).
    TaskId Every(Component* owner, float interval, std::function<void()> work,
                 std::optional<float> firstDelay = std::nullopt);

    void Stop(TaskId id);
    void StopAll(const Component* owner);
    bool IsRunning(TaskId id) const;
    size_t count() const;

    // Advances the task clock and runs what is due, earliest first (ties in
    // the order the tasks were started). A repeating task runs at most once a frame.
    void Update(float dt);
    double now() const { return now_; }
    // Room for `tasks` waiting at once, so that starting one allocates no list.
    void Reserve(size_t tasks);

  private:
    struct Task {
        TaskId id;
        ObjectId owner;  // null id: owned by the engine
        bool hasOwner;
        double due;
        float interval;  // 0 for a one-shot task
        std::function<void()> work;
        bool stopped = false;
    };
    TaskId Add(Component* owner, double due, float interval, std::function<void()> work);
    Task* Find(TaskId id);

    std::vector<Task> tasks_;
    std::vector<std::pair<double, TaskId>> due_;  // scratch, kept from frame to frame
    double now_ = 0.0;
    TaskId nextId_ = 1;
};

}  // namespace engine
