#pragma once
// An ordered list of callbacks that is raised as a whole. std::function has no
// equality, so a listener is removed by the id that Add returned.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tempolane {

template <class... Args>
class ListenerList {
  public:
    using Id = uint64_t;
    using Listener = std::function<void(Args...)>;

    Id Add(Listener listener) {
        Id id = nextId_++;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    void Remove(Id id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { listeners_.clear(); }

    // Runs over a snapshot, so a listener may add or remove listeners meanwhile;
    // those changes count from the next Invoke on.
    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (const auto& entry : snapshot)
            if (entry.listener) entry.listener(args...);
    }

    size_t size() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }

  private:
    struct Entry {
        Id id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    Id nextId_ = 1;
};

}  // namespace tempolane
