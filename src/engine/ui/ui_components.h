#pragma once
// Template support for the UI toolkit: registers its components by type name.

#include "engine/scene/component_registry.h"

namespace engine {

// Registers "RectTransform", "Canvas", "Image", "Text", "AlphaGroup",
// "RectMask", "Button", "Slider", "ScrollView", "TextInput", "EventSystem"
// and "Animation".
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
