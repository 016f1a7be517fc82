#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// A negative extent is a content slip (a mirrored export); the volume keeps its magnitude.
float NonNegative(float value, const char* what, const GameObject* owner) {
    if (value >= 0.0f) return value;
    Log::Warning(std::string("Collider on '") + (owner ? owner->name() : "?") + "': " + what +
                 " is negative (" + std::to_string(value) + "); its magnitude is used");
    return -value;
}

// World position of `local`, world rotation and lossy scale in one walk up the
// parents. Physics refreshes thousands of volumes a frame, and composing
// position, rotation and scale costs a fraction of building each parent's
// matrix three times over; like lossyScale it is exact unless a rotated
// child sits under a non-uniform scale.
struct WorldPose {
    Vec3 point;
    Quat rotation;
    Vec3 scale;
};

WorldPose PoseOf(const Transform& transform, const Vec3& local) {
    WorldPose pose{local, IdentityQuat(), Vec3(1.0f)};
    for (const Transform* t = &transform; t; t = t->parent()) {
        pose.point = t->localPosition() + t->localRotation() * (t->localScale() * pose.point);
        pose.rotation = t->localRotation() * pose.rotation;
        pose.scale = t->localScale() * pose.scale;
    }
    pose.rotation = glm::normalize(pose.rotation);
    return pose;
}

}  // namespace

Collider::Collider(const Collider& other)
    : Component(other), TransformWatcher(), center(other.center), isTrigger(other.isTrigger) {}

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = scene().Get<PhysicsWorld>()) world->Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Unregister(*this);
}

void Collider::OnTransformChanged(bool teleport) {
    if (world_) world_->MarkChanged(proxy_, teleport);
}

void Collider::VolumeChanged() {
    // A new size is no motion: the volume is not swept from its old extent.
    if (world_) world_->MarkChanged(proxy_, true);
}

void Collider::Describe(FieldVisitor& v) {
    v.Field("center", center.get(), [this](Vec3 read) { center = read; });
    v.Field("isTrigger", isTrigger);
}

Shape BoxCollider::WorldShape() const {
    WorldPose pose = PoseOf(transform(), center.get());
    OrientedBox box;
    box.center = pose.point;
    glm::mat3 rotation = glm::mat3_cast(pose.rotation);
    for (int i = 0; i < 3; ++i) box.axes[i] = rotation[i];
    box.halfSize = glm::abs(size.get() * pose.scale) * 0.5f;
    return box;
}

void BoxCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("size", size.get(), [this](Vec3 read) {
        size = Vec3{NonNegative(read.x, "size.x", gameObject()),
                    NonNegative(read.y, "size.y", gameObject()),
                    NonNegative(read.z, "size.z", gameObject())};
    });
}

Shape SphereCollider::WorldShape() const {
    WorldPose pose = PoseOf(transform(), center.get());
    Vec3 scale = glm::abs(pose.scale);
    float largest = std::max(scale.x, std::max(scale.y, scale.z));
    return Sphere{pose.point, std::abs(radius.get()) * largest};
}

void SphereCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("radius", radius.get(),
            [this](float read) { radius = NonNegative(read, "radius", gameObject()); });
}

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
}

}  // namespace engine
