/*
 * Puts the scene-wide services on one new object, which the scene creates and the caller gets
 * back.
 */
#include "core/game_services.h"

#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"

namespace tempolane {

engine::GameObject* AddGameServices(engine::Scene& scene, UiEvents events) {
    engine::GameObject* services = scene.CreateObject("Services");
    services->AddComponent<AssetManager>();
    services->AddComponent<CoroutineManager>();
    // With Ignored, no event system is added here.
    if (events == UiEvents::Taken) services->AddComponent<engine::EventSystem>();
    return services;
}

}  // namespace tempolane
