#pragma once
// Puts a host activity under this run and makes the Android bridge available
// to the facade: with an activity the bridge registry holds
// "Brisol.GoogleSdkInstance" and "Brisol.BrisolSdkPayResult"; without one the
// bridge class is not registered and the facade gives its fallbacks.

#include <memory>

#include "engine/android/android_runtime.h"
#include "engine/android/host_activity.h"

namespace tempolane {

// Call before the facade is first read, which is when it builds its bridge.
void AttachHostActivity(engine::AndroidRuntime& runtime,
                        std::shared_ptr<engine::HostActivity> activity);
void DetachHostActivity(engine::AndroidRuntime& runtime);

}  // namespace tempolane
