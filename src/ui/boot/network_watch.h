#pragma once
// The network watch: every 2 seconds a HEAD probe to the address from the
// settings; after three failures in a row the offline notice is shown (again
// on every further failure) and a running level is paused for the network.
// An online probe hides the notice and lifts only the pause the watch made,
// never one the player chose or a focus loss caused. An empty address turns
// the watch off: a player offline is never interrupted for nothing.

#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/tasks/tasks.h"

namespace tempolane {

class NetworkWatch {
  public:
    NetworkWatch() = default;
    // Its timer stops and answers still on their way are dropped.
    ~NetworkWatch();
    // A copy (of a component that holds one) starts idle: the timer is the original's.
    NetworkWatch(const NetworkWatch&) {}
    NetworkWatch& operator=(const NetworkWatch&) { return *this; }

    static constexpr float kInterval = 2.0f;
    static constexpr float kProbeTimeOut = 5.0f;
    static constexpr int kFailuresShown = 3;

    // Starts the repeating check as a task of `owner` (it stops with it).
    void Start(engine::Component& owner, std::string address);

    // One tick: starts one probe. Probes run on their own, so several can be in flight.
    void CheckNetWork();
    // Reports true (online) or false to `syncResult` exactly once.
    void CheckInternetConnection(std::function<void(bool)> syncResult);

    int netErrorCount() const { return netErrorCount_; }
    bool running() const { return task_ != 0; }
    const std::string& address() const { return address_; }

  private:
    void OnProbe(bool online);

    engine::Ref<engine::Component> owner_;
    std::string address_;
    engine::TaskId task_ = 0;
    int netErrorCount_ = 0;
    // Timers and answers check it, so none reaches a watch that is gone.
    engine::Lifetime lifetime_;
};

}  // namespace tempolane
