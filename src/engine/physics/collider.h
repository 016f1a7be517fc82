#pragma once
// Trigger volumes attached to scene objects. A collider takes part in
// contacts only while it is active and enabled: it joins the engine's
// PhysicsWorld in OnEnable and leaves it in OnDisable / OnDestroy. Its world
// shape follows the object's transform (position, rotation, lossy scale).
//
// The world recomputes a volume only when told that it changed: the collider
// watches its transform (any write to it or a parent, a new parent), and the
// values that shape it (`center`, `size`, `radius`) tell it when written.

#include <cstdint>

#include "engine/physics/shapes.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class Collider;
class ComponentRegistry;
class PhysicsWorld;

// A value that shapes a collider's volume. It reads like the plain value
// (`get()` or `->` for its members); assigning it tells the world to
// recompute the volume at its next step.
template <class T>
class VolumeValue {
  public:
    VolumeValue(const T& value) : value_(value) {}  // NOLINT: reads like the plain value
    // A copy belongs to no collider until its own registers.
    VolumeValue(const VolumeValue& other) : value_(other.value_) {}
    VolumeValue& operator=(const VolumeValue& other) { return *this = other.value_; }
    VolumeValue& operator=(const T& value);

    operator const T&() const { return value_; }  // NOLINT
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

  private:
    friend class Collider;
    T value_;
    Collider* owner_ = nullptr;  // set while the collider is registered
};

class Collider : public Component, private TransformWatcher {
  public:
    Collider() = default;
    // A copy (Instantiate) starts unregistered; it joins when it is enabled.
    Collider(const Collider& other);
    ~Collider() override;

    // Offset of the volume in the object's local space.
    VolumeValue<Vec3> center{Vec3(0.0f)};
    // Every collider is a trigger volume; the flag is read from templates and kept.
    bool isTrigger = true;

    // The volume in world space, from the transform as it is now.
    virtual Shape WorldShape() const = 0;
    Bounds bounds() const { return BoundsOf(WorldShape()); }
    bool isRegistered() const { return world_ != nullptr; }

  protected:
    // Final, so that a derived collider cannot skip joining or leaving the world.
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    // Declares "center" and "isTrigger"; each shape adds its own.
    void Describe(FieldVisitor& v) override;
    template <class T>
    static void BindValue(VolumeValue<T>& value, Collider* owner) {
        value.owner_ = owner;
    }

  private:
    friend class PhysicsWorld;
    template <class T>
    friend class VolumeValue;

    // Ties the values besides `center` that shape the volume (a box's size, a
    // sphere's radius) to this collider; done when it registers, and kept (a
    // write then reaches a collider that is not registered and does nothing).
    virtual void BindVolume(Collider* owner) = 0;
    void OnTransformChanged(bool teleport) override;
    void VolumeChanged();

    // Next to `isTrigger`, which leaves room for it: a chart places a collider an entry.
    uint32_t proxy_ = 0;
    PhysicsWorld* world_ = nullptr;
    // Which registration this is: a collider re-enabled is a new participant.
    uint64_t serial_ = 0;
};

template <class T>
VolumeValue<T>& VolumeValue<T>::operator=(const T& value) {
    value_ = value;
    if (owner_) owner_->VolumeChanged();
    return *this;
}

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
  public:
    VolumeValue<Vec3> size{Vec3(1.0f)};

    Shape WorldShape() const override;
    // "center" [x,y,z], "size" [x,y,z], "isTrigger".
    void Describe(FieldVisitor& v) override;

  private:
    void BindVolume(Collider* owner) override { BindValue(size, owner); }
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
  public:
    VolumeValue<float> radius{0.5f};

    // The radius grows with the largest axis of the lossy scale.
    Shape WorldShape() const override;
    // "center" [x,y,z], "radius", "isTrigger".
    void Describe(FieldVisitor& v) override;

  private:
    void BindVolume(Collider* owner) override { BindValue(radius, owner); }
};

// Registers "BoxCollider" and "SphereCollider" for templates.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
