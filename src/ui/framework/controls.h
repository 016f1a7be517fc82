#pragma once
// The small hookups every screen makes with the nodes of its template.

#include <functional>

#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace tempolane {

// Runs `action` on each click of the Button on `node` while `owner` lives;
// false when `node` is empty or has no Button (a template may leave it out).
bool BindClick(engine::GameObject* node, const engine::Object* owner, std::function<void()> action);

// The text of `key` (a text key) as a toast: one second, touches pass through it.
void ToastText(const char* key);

}  // namespace tempolane
