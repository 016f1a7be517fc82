#pragma once
// The task host: a scene component on which plain classes run their timed
// tasks. Stopping it (disabling or destroying) stops every task it runs.

#include <functional>
#include <optional>

#include "engine/scene/component.h"
#include "engine/tasks/tasks.h"

namespace tempolane {

// A timed task to run on the host: once after `delay`, or every `interval`
// seconds (first run after `delay`) when the interval is above 0.
struct Routine {
    float delay = 0.0f;
    float interval = 0.0f;
    std::function<void()> work;
};

class CoroutineManager : public engine::ComponentOf<CoroutineManager> {
  public:
    static CoroutineManager* Instance();

    engine::TaskId StartCoroutine(Routine routine);
    void StopCoroutine(engine::TaskId handle);
    void StopAllCoroutines();

  protected:
    void Awake() override;
};

}  // namespace tempolane
