/*
 * Keeps a flat list of timed jobs and runs those whose time has come whenever Update advances the
 * clock. Update copies due times and ids into a scratch list, sorts it and looks each task up
 * again by id, so jobs may start or stop tasks while it runs. Stopping only sets a flag; flagged
 * records are erased at the end of Update.
 */
#include "engine/tasks/tasks.h"

#include <algorithm>

#include "engine/log/contain.h"
#include "engine/scene/component.h"

namespace engine {

void TaskScheduler::Reserve(size_t tasks) {
    tasks_.reserve(tasks);
    due_.reserve(tasks);
}

TaskId TaskScheduler::Add(Component* owner, double due, float interval,
                          std::function<void()> work) {
    TaskId id = nextId_++;
    tasks_.push_back(
        {id, owner ? owner->id() : ObjectId{}, owner != nullptr, due, interval, std::move(work)});
    return id;
}

TaskId TaskScheduler::After(Component* owner, float seconds, std::function<void()> work) {
    return Add(owner, now_ + std::max(0.0f, seconds), 0.0f, std::move(work));
}

TaskId TaskScheduler::Every(Component* owner, float interval, std::function<void()> work,
                            std::optional<float> firstDelay) {
    // An interval of zero marks a one-shot task, so the floor keeps a zero or negative interval
    // repeating.
    interval = std::max(interval, 1e-4f);
    return Add(owner, now_ + std::max(0.0f, firstDelay.value_or(interval)), interval,
               std::move(work));
}

void TaskScheduler::Stop(TaskId id) {
    for (auto& t : tasks_)
        if (t.id == id) t.stopped = true;
}

void TaskScheduler::StopAll(const Component* owner) {
    if (!owner) return;
    for (auto& t : tasks_)
        if (t.hasOwner && t.owner == owner->id()) t.stopped = true;
}

bool TaskScheduler::IsRunning(TaskId id) const {
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [id](const Task& t) { return t.id == id && !t.stopped; });
}

size_t TaskScheduler::count() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.stopped; }));
}

void TaskScheduler::Update(float dt) {
    now_ += dt;
    // Only tasks that exist now may run this frame; new ones wait for the next.
    // Ids grow with creation, so ordering by due time, then id, keeps tasks
    // due at once in the order they were made.
    due_.clear();
    for (const auto& t : tasks_)
        if (!t.stopped && t.due <= now_ + 1e-9) due_.emplace_back(t.due, t.id);
    std::sort(due_.begin(), due_.end());
    for (const auto& [when, id] : due_) {
        Task* task = Find(id);
        if (!task || task->stopped) continue;
        if (task->hasOwner && !Object::Resolve(task->owner)) {
            task->stopped = true;
            continue;
        }
        // Moved out for the call: it may start tasks, which can move the vector.
        std::function<void()> work = std::move(task->work);
        const bool repeats = task->interval > 0.0f;
        if (repeats) {
            // Counts on from the planned time, not from now_, so a late frame does not shift the
            // rhythm: with due 0.1, interval 0.1 and now_ at 0.35, due becomes 0.2 and the task
            // runs again next frame.
            task->due += task->interval;
        } else {
            // Set before the call, so the job already sees itself as not running.
            task->stopped = true;
        }
        RunContained("TaskScheduler", work);
        // A job that stopped itself is still found here, as erasing waits until the loop is over.
        if (Task* again = repeats ? Find(id) : nullptr) again->work = std::move(work);
    }
    std::erase_if(tasks_, [](const Task& t) { return t.stopped; });
}

TaskScheduler::Task* TaskScheduler::Find(TaskId id) {
    auto it =
        std::find_if(tasks_.begin(), tasks_.end(), [id](const Task& t) { return t.id == id; });
    return it == tasks_.end() ? nullptr : &*it;
}

}  // namespace engine
