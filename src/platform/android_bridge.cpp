/*
 * Attaching sets the runtime's activity and registers the bridge classes by name; a null activity
 * is treated as a detach.
 */
#include "platform/android_bridge.h"

#include "platform/bridge_registry.h"
#include "platform/brisol_sdk.h"
#include "platform/google_sdk_instance.h"
#include "platform/pay_result.h"

namespace tempolane {

void AttachHostActivity(engine::AndroidRuntime& runtime,
                        std::shared_ptr<engine::HostActivity> activity) {
    if (!activity) {
        DetachHostActivity(runtime);
        return;
    }
    // Set before registering, because AndroidSdk takes the activity from the runtime once, in its
    // constructor.
    runtime.SetActivity(std::move(activity));
    BridgeRegistry::Register<GoogleSdkInstance>(BrisolSdk::GOOGLE_SDK_CLASS_NAME);
    BridgeRegistry::Register<BrisolSdkPayResult>(BrisolSdk::PAY_RESULT_CLASS_NAME);
}

void DetachHostActivity(engine::AndroidRuntime& runtime) {
    runtime.SetActivity(nullptr);
    BridgeRegistry::Unregister(BrisolSdk::GOOGLE_SDK_CLASS_NAME);
}

}  // namespace tempolane
