/*
 * Turns road speed into a roll angle each frame and applies it to the matching direct children; at
 * speed 7, dt 0.02 and radius 0.35 that is -0.4 radians.
 */
#include "game/level/wheel_spin.h"

#include <glm/gtc/quaternion.hpp>

#include "core/global.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"

namespace tempolane {

void WheelSpin::Describe(engine::FieldVisitor& v) {
    v.Field("radius", radius);
}

void WheelSpin::Update(float dt) {
    const Global& global = Global::Instance();
    // The radius test also guards the division below.
    if (!global.isGaming || global.isPause || radius <= 0.0f) return;
    // The car drives along its model's -z: a wheel's top rolls forward, a turn
    // about -x.
    const engine::Quat roll =
        glm::angleAxis(-static_cast<float>(global.speed) * dt / radius, engine::Vec3(1, 0, 0));
    const engine::GameObject& model = *gameObject();
    for (size_t i = 0; i < model.childCount(); ++i) {
        engine::GameObject* child = model.child(i);
        if (child->name().rfind("Wheel", 0) != 0) continue;
        engine::Transform& wheel = child->transform();
        // Multiplying on the right rolls the wheel about its own axis, however it is already
        // turned; normalizing stops rounding error building up over frames.
        wheel.SetLocalRotation(glm::normalize(wheel.localRotation() * roll));
    }
}

}  // namespace tempolane
