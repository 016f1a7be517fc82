/*
 * Sets up the bridge base with the activity the runtime holds at construction; one set later does
 * not reach an existing object.
 */
#include "platform/android_sdk.h"

#include "core/game_context.h"
#include "engine/android/android_runtime.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

AndroidSdk::AndroidSdk(bool isEnable) : IsEnable(isEnable) {
    // Without a game context or runtime activity_ stays null, and Usable then blocks every call.
    if (IsEnable && GameContext::Exists())
        if (auto* runtime = GameContext::Current().scene().Get<engine::AndroidRuntime>())
            activity_ = runtime->activity();
    if (!IsEnable)
        BrisolSdk::Log("AndroidSdk created, disabled");
    else if (activity_)
        BrisolSdk::Log("AndroidSdk created");
    else
        BrisolSdk::Log("AndroidSdk created without a host activity; its calls do nothing");
}

}  // namespace tempolane
