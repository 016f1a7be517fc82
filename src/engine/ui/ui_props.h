#pragma once
// Template helpers shared by the UI components: enum fields written as names,
// and warnings that name the component and its object.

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

// The enum value named by `key` ("Horizontal"); an unknown name logs a
// warning listing the names it knows and gives the fallback.
template <class E, size_t N>
E EnumProp(const TemplateProps& props, std::string_view key,
           const std::pair<std::string_view, E> (&names)[N], E fallback, const std::string& who) {
    if (!props.Has(key)) return fallback;
    const std::string name = props.String(key);
    for (const auto& [text, value] : names)
        if (text == name) return value;
    std::string known;
    for (const auto& entry : names) known += (known.empty() ? "" : ", ") + std::string(entry.first);
    Log::Warning(who + ": \"" + std::string(key) + "\" is \"" + name + "\", expected one of " +
                 known + "; the default is used");
    return fallback;
}

}  // namespace engine::ui_detail
