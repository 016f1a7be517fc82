#pragma once
// The engine's bridge to the Android runtime: the current host activity, and
// engine messages from the native side to a scene object named by text. A
// message may be sent from any thread; it is queued and delivered on the main
// thread between frames to every component of that object that receives
// messages, so listeners never run inside a frame's walk.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/android/host_activity.h"
#include "engine/scene/object.h"
#include "engine/time/main_thread_queue.h"

namespace engine {

class Scene;

// A component that takes engine messages by method name.
class MessageReceiver {
  public:
    virtual ~MessageReceiver() = default;
    // False when it has no method of that name.
    virtual bool ReceiveMessage(std::string_view method, const std::string& text) = 0;
};

class AndroidRuntime {
  public:
    AndroidRuntime(Scene& scene, MainThreadQueue& queue) : scene_(scene), queue_(queue) {}
    AndroidRuntime(const AndroidRuntime&) = delete;
    AndroidRuntime& operator=(const AndroidRuntime&) = delete;

    // The activity the game runs in; null on a desktop run without one.
    void SetActivity(std::shared_ptr<HostActivity> activity);
    std::shared_ptr<HostActivity> activity() const;
    bool hasActivity() const { return activity() != nullptr; }

    // Any thread. Delivered at the next drain of the main-thread queue; a
    // message for an object or a method that does not exist is logged and dropped.
    void SendMessage(std::string objectName, std::string method, std::string text);

  private:
    void Deliver(const std::string& objectName, const std::string& method,
                 const std::string& text);

    Scene& scene_;
    MainThreadQueue& queue_;
    // Messages still queued when the runtime goes are dropped.
    Lifetime lifetime_;
    mutable std::mutex mutex_;
    std::shared_ptr<HostActivity> activity_;
};

}  // namespace engine
