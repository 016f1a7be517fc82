/*
 * Builds tagged objects that carry a collider and a probe, all probes writing to the scene's one
 * shared log, then steps the engine and hands over what was written.
 */
#include "physics/trigger_probe.h"

namespace enginetest {

using engine::GameObject;
using engine::Vec3;

// With a parent, `position` is relative to it, since it is set as the local position.
GameObject* TriggerScene::Box(const std::string& name, Vec3 position, Vec3 size, int layer,
                              GameObject* parent) {
    GameObject* object = engine.scene().CreateObject(name, parent);
    object->SetTag(name);
    object->SetLayer(layer);
    object->transform().SetLocalPosition(position);
    object->AddComponent<engine::BoxCollider>()->size = size;
    object->AddComponent<TriggerProbe>(log);
    return object;
}

GameObject* TriggerScene::Ball(const std::string& name, Vec3 position, float radius, int layer) {
    GameObject* object = engine.scene().CreateObject(name);
    object->SetTag(name);
    object->SetLayer(layer);
    object->transform().SetLocalPosition(position);
    object->AddComponent<engine::SphereCollider>()->radius = radius;
    object->AddComponent<TriggerProbe>(log);
    return object;
}

// The probes hold this same vector, so it is emptied in place and not replaced. A moved-from
// vector has no promised contents, hence the clear().
ContactLog TriggerScene::Take() {
    ContactLog out = std::move(*log);
    log->clear();
    return out;
}

ContactLog TriggerScene::Step() {
    engine.Step();
    return Take();
}

}  // namespace enginetest
