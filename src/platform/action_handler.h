#pragma once
// One completion callback that fires at most once when two paths race to
// complete it (an answer and its time-out, say).

#include <functional>
#include <utility>

namespace tempolane {

template <class T>
class ActionHandler {
  public:
    std::function<void(T)> Complete;

    // Calls Complete(t) when set; with `clear` it is dropped first, so a
    // re-entrant or later Invoke finds nothing to call.
    void Invoke(T t, bool clear) {
        if (!Complete) return;
        if (clear) {
            auto complete = std::exchange(Complete, nullptr);
            complete(std::move(t));
        } else {
            auto complete = Complete;
            complete(std::move(t));
        }
    }
    void Clear() { Complete = nullptr; }
};

}  // namespace tempolane
