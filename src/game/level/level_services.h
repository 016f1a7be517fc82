#pragma once
// The one place where the level's code reaches the engine's services (time,
// random source, timed tasks, tweens, physics, touches, the asset catalog and
// the scene's look). Everything in the level goes through these, so moving the
// services elsewhere only changes this file.

#include "engine/assets/asset_catalog.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_settings.h"
#include "engine/tasks/tasks.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "engine/tween/tween_manager.h"

namespace engine {
class Component;
}

namespace tempolane::level {

engine::Time& Clock(const engine::Component& user);
engine::Random& Dice(const engine::Component& user);
engine::TaskScheduler& Tasks(const engine::Component& user);
engine::TweenManager& Tweens(const engine::Component& user);
engine::PhysicsWorld& Physics(const engine::Component& user);
engine::TouchInput& Touches(const engine::Component& user);
engine::AssetCatalog& Catalog(const engine::Component& user);
engine::RenderSettings& Look(const engine::Component& user);

// Physics layers of the level: road objects never touch one another.
inline constexpr int kRoadObjectLayer = 8;
inline constexpr int kCarLayer = 9;
inline constexpr int kMissLayer = 10;
void SetUpLayers(engine::PhysicsWorld& physics);

}  // namespace tempolane::level
