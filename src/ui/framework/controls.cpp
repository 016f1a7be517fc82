/*
 * Looks up what a screen asks for, the Button on a node or the text behind a key, and passes it on
 * to the click event or the toast.
 */
#include "ui/framework/controls.h"

#include "core/language_manager.h"
#include "engine/ui/button.h"
#include "platform/brisol_sdk.h"

namespace tempolane {

bool BindClick(engine::GameObject* node, const engine::Object* owner, std::function<void()> action) {
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) return false;
    button->onClick.Connect(owner, std::move(action));
    return true;
}

void ToastText(const char* key) {
    BrisolSdk::Instance().ShowToast(LanguageManager::Instance().GetText(key), false, 1.0f);
}

}  // namespace tempolane
