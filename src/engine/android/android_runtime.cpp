/*
 * Carries text messages from any thread to the components of a named scene object. SendMessage
 * only queues; the lookup by name waits for Deliver on the main thread, which therefore sees the
 * scene as it stands at delivery. The activity pointer is separate from that path and has its own
 * mutex.
 */
#include "engine/android/android_runtime.h"

#include "engine/log/log.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

void AndroidRuntime::SetActivity(std::shared_ptr<HostActivity> activity) {
    std::lock_guard lock(mutex_);
    activity_ = std::move(activity);
}

// Hands out a shared pointer of its own, so the activity outlives a SetActivity that replaces it
// while the caller still uses it.
std::shared_ptr<HostActivity> AndroidRuntime::activity() const {
    std::lock_guard lock(mutex_);
    return activity_;
}

void AndroidRuntime::SendMessage(std::string objectName, std::string method, std::string text) {
    queue_.Post([self = Ref<Lifetime>(&lifetime_), this, objectName = std::move(objectName),
                 method = std::move(method), text = std::move(text)] {
        // Tested before anything else touches `this`, which dangles once the runtime is gone.
        if (self.get()) Deliver(objectName, method, text);
    });
}

void AndroidRuntime::Deliver(const std::string& objectName, const std::string& method,
                             const std::string& text) {
    GameObject* object = scene_.Find(objectName);
    if (!object) {
        Log::Warning("engine message " + method + ": no scene object named \"" + objectName +
                     "\"; dropped");
        return;
    }
    // Collected first: a receiver may add or remove components while it runs.
    std::vector<Ref<Component>> receivers;
    for (size_t i = 0; i < object->componentCount(); ++i) {
        Component* component = object->component(i);
        if (dynamic_cast<MessageReceiver*>(component)) receivers.emplace_back(component);
    }
    bool taken = false;
    for (const Ref<Component>& ref : receivers) {
        Component* component = ref.get();
        // A receiver that ran earlier in this loop may have destroyed this one.
        if (!component || component->isPendingDestroy()) continue;
        // The call stands left of `|| taken`; the other way round, the first receiver to answer
        // true would keep the later ones from being called.
        taken = dynamic_cast<MessageReceiver*>(component)->ReceiveMessage(method, text) || taken;
    }
    if (!taken)
        Log::Warning("engine message " + method + ": \"" + objectName +
                     "\" has no receiver for it; dropped");
}

}  // namespace engine
