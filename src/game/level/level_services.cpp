/*
 * Forwards each request to the engine of the component passed in, and sets which physics layers
 * ignore each other. The accessors return references to the engine's own services, so a change
 * made through one is seen by the other users of that engine.
 */
#include "game/level/level_services.h"

#include "engine/engine.h"
#include "engine/scene/component.h"

namespace tempolane::level {

engine::Time& Clock(const engine::Component& user) {
    return user.engine().time();
}
engine::Random& Dice(const engine::Component& user) {
    return user.engine().random();
}
engine::TaskScheduler& Tasks(const engine::Component& user) {
    return user.engine().tasks();
}
engine::TweenManager& Tweens(const engine::Component& user) {
    return user.engine().tweens();
}
engine::PhysicsWorld& Physics(const engine::Component& user) {
    return user.engine().physics();
}
engine::TouchInput& Touches(const engine::Component& user) {
    return user.engine().input();
}
engine::AssetCatalog& Catalog(const engine::Component& user) {
    return user.engine().assets();
}
engine::RenderSettings& Look(const engine::Component& user) {
    return user.engine().renderSettings();
}

void SetUpLayers(engine::PhysicsWorld& physics) {
    physics.SetLayerCollision(kRoadObjectLayer, kRoadObjectLayer, false);
    // Contacts between the car and the miss layer are switched off here; layer pairs not named in
    // this function keep the setting they already have.
    physics.SetLayerCollision(kCarLayer, kMissLayer, false);
}

}  // namespace tempolane::level
