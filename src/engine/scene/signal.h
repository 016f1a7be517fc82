#pragma once
// A list of listeners that a widget calls when something happens (a click, a
// new value). Connect returns an id for Disconnect. A listener may name an
// owner object: once the owner is destroyed the listener is skipped and
// dropped, so a callback never reaches a dead component. Listeners may
// connect and disconnect while the signal runs; new ones wait for the next
// Invoke. A listener that throws is logged and the others still run.
//
// Listeners are bindings made by code for one widget: a copy of a widget
// (Instantiate) starts with none.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/log/contain.h"
#include "engine/scene/object.h"

namespace engine {

using ConnectionId = uint64_t;

template <class... Args>
class Signal {
  public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) {}
    Signal& operator=(const Signal&) = delete;
    // A run still under way (a listener destroyed the signal) stops after
    // the listener returns.
    ~Signal() {
        for (Run* run = runs_; run; run = run->outer) run->signalGone = true;
    }

    ConnectionId Connect(Listener listener) { return Add(nullptr, std::move(listener)); }
    // Skipped, and dropped, once `owner` is destroyed.
    ConnectionId Connect(const Object* owner, Listener listener) {
        return Add(owner, std::move(listener));
    }
    // False when the id is not connected (any more).
    bool Disconnect(ConnectionId id) {
        for (auto& slot : slots_) {
            if (slot->id != id || !slot->connected) continue;
            slot->connected = false;
            Compact();
            return true;
        }
        return false;
    }
    void DisconnectAll() {
        for (auto& slot : slots_) slot->connected = false;
        Compact();
    }
    // Whether `id` is still connected and its owner (if any) lives.
    bool IsConnected(ConnectionId id) const {
        for (const auto& slot : slots_)
            if (slot->id == id && slot->connected) return slot->Alive();
        return false;
    }
    // Listeners still connected whose owner (if any) lives.
    size_t listenerCount() const {
        size_t n = 0;
        for (const auto& slot : slots_) n += slot->connected && slot->Alive() ? 1 : 0;
        return n;
    }

    // Runs the listeners connected when it starts, by index: a removal while
    // it runs only marks its slot, and the list is compacted once the
    // outermost run ends, so a run costs no allocation.
    void Invoke(Args... args) {
        Run run{runs_};
        runs_ = &run;
        const size_t count = slots_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!slots_[i]->connected || !slots_[i]->Alive()) continue;
            // Held for the call: the listener may destroy this signal.
            std::shared_ptr<Slot> slot = slots_[i];
            RunContained("Signal", [&] { slot->listener(args...); });
            if (run.signalGone) return;
        }
        runs_ = run.outer;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

  private:
    struct Slot {
        ConnectionId id;
        bool hasOwner;
        ObjectId owner;
        Listener listener;
        bool connected = true;
        bool Alive() const { return !hasOwner || Object::Resolve(owner) != nullptr; }
    };
    // One Invoke under way; runs nest when a listener invokes the signal again.
    struct Run {
        Run* outer;
        bool signalGone = false;
    };

    ConnectionId Add(const Object* owner, Listener listener) {
        if (!listener) return 0;
        ConnectionId id = nextId_++;
        slots_.push_back(std::make_shared<Slot>(
            Slot{id, owner != nullptr, owner ? owner->id() : ObjectId{}, std::move(listener)}));
        return id;
    }
    // Drops disconnected slots and those of destroyed owners, unless a run
    // still walks the list by index.
    void Compact() {
        if (runs_) return;
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& slot) {
            if (slot->connected && slot->Alive()) return false;
            slot->connected = false;
            return true;
        });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
    ConnectionId nextId_ = 1;
    Run* runs_ = nullptr;
};

// One stored callback (a request's answer, kept across frames) together with
// the object that owns it: it reads empty, and is not called, once the owner
// has been destroyed.
class OwnedCallback {
  public:
    OwnedCallback() = default;
    OwnedCallback(const Object* owner, std::function<void()> call)
        : owner_(const_cast<Object*>(owner)), call_(owner ? std::move(call) : nullptr) {}

    explicit operator bool() const { return call_ && owner_; }
    // Calls it when the owner lives; returns whether it was called.
    bool operator()() const {
        if (!*this) return false;
        std::function<void()> call = call_;  // the call may replace this one
        call();
        return true;
    }

  private:
    Ref<Object> owner_;
    std::function<void()> call_;
};

}  // namespace engine
