#pragma once
// Warnings that name a UI component and its object.

#include <string>
#include <string_view>
#include <utility>

#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template_props.h"

namespace engine::ui_detail {

inline std::string Describe(std::string_view type, const Component& component) {
    const GameObject* object = component.gameObject();
    return std::string(type) + " on '" + (object ? object->name() : std::string("?")) + "'";
}

}  // namespace engine::ui_detail
