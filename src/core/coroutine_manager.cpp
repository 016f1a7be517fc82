/*
 * Runs timed work on the scene's TaskScheduler, passing this component as the owner of each task
 * so that StopAllCoroutines can end them together.
 */
#include "core/coroutine_manager.h"

#include "core/game_context.h"
#include "engine/scene/scene.h"
#include "engine/tasks/tasks.h"
#include "engine/log/log.h"

namespace tempolane {

CoroutineManager* CoroutineManager::Instance() {
    // Null before Awake registers a host and after that host dies.
    return GameContext::Current().Registered<CoroutineManager>();
}

void CoroutineManager::Awake() {
    GameContext::Current().Register(this);
}

engine::TaskId CoroutineManager::StartCoroutine(Routine routine) {
    auto& tasks = *scene().Get<engine::TaskScheduler>();
    // An interval of 0 with a delay of 2 runs the work once, after 2 seconds.
    if (routine.interval > 0.0f)
        return tasks.Every(this, routine.interval, std::move(routine.work), routine.delay);
    return tasks.After(this, routine.delay, std::move(routine.work));
}

void CoroutineManager::StopCoroutine(engine::TaskId handle) {
    scene().Get<engine::TaskScheduler>()->Stop(handle);
}

void CoroutineManager::StopAllCoroutines() {
    scene().Get<engine::TaskScheduler>()->StopAll(this);
}

}  // namespace tempolane
