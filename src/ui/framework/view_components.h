#pragma once
// Template support for the screens: registers the view manager, the list
// widgets and the plain views by type name ("UIManager", "UIList",
// "RollDisplay", "LoadingView", "NoNetworkView").

#include "engine/scene/component_registry.h"

namespace tempolane {

void RegisterViewComponents(engine::ComponentRegistry& registry);

}  // namespace tempolane
