#include "ui/framework/controls.h"

#include "engine/ui/button.h"

namespace tempolane {

bool BindClick(engine::GameObject* node, const engine::Object* owner, std::function<void()> action) {
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) return false;
    button->onClick.Connect(owner, std::move(action));
    return true;
}

}  // namespace tempolane
