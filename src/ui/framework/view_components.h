#pragma once
// Template support for the screens: registers the view manager, the list
// widgets and the plain views by type name ("UIManager", "UIList",
// "RollDisplay", "LoadingView", "NoNetworkView", ...), and what the main scene
// template holds besides: the asset service, the task host and "Main".

#include "engine/scene/component_registry.h"

namespace tempolane {

void RegisterViewComponents(engine::ComponentRegistry& registry);

}  // namespace tempolane
