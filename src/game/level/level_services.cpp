/*
 * Turns a component into the engine service it asks for: every accessor goes through one lookup by
 * type in that component's scene, so two components of one scene reach the same service. The
 * result is dereferenced at once, so the slot must already be filled.
 */
#include "game/level/level_services.h"

#include "engine/scene/scene.h"

namespace tempolane::level {

namespace {
// The engine fills every slot below before the level's scene exists.
template <class T>
T& Need(const engine::Component& user) {
    return *user.scene().Get<T>();
}
}  // namespace

engine::Time& Clock(const engine::Component& user) {
    return Need<engine::Time>(user);
}
engine::Random& Dice(const engine::Component& user) {
    return Need<engine::Random>(user);
}
engine::TaskScheduler& Tasks(const engine::Component& user) {
    return Need<engine::TaskScheduler>(user);
}
engine::TweenManager& Tweens(const engine::Component& user) {
    return Need<engine::TweenManager>(user);
}
engine::PhysicsWorld& Physics(const engine::Component& user) {
    return Need<engine::PhysicsWorld>(user);
}
engine::TouchInput& Touches(const engine::Component& user) {
    return Need<engine::TouchInput>(user);
}
engine::AssetCatalog& Catalog(const engine::Component& user) {
    return Need<engine::AssetCatalog>(user);
}
engine::RenderSettings& Look(const engine::Component& user) {
    return Need<engine::RenderSettings>(user);
}

// Turns off two pairs only: road objects with each other, and the car with the miss layer. Road
// objects against the car or the miss layer are left as they were.
void SetUpLayers(engine::PhysicsWorld& physics) {
    physics.SetLayerCollision(kRoadObjectLayer, kRoadObjectLayer, false);
    physics.SetLayerCollision(kCarLayer, kMissLayer, false);
}

}  // namespace tempolane::level
