#pragma once
// Trigger volumes attached to scene objects. A collider takes part in
// contacts only while it is active and enabled: it joins the engine's
// PhysicsWorld in OnEnable and leaves it in OnDisable / OnDestroy. Its world
// shape follows the object's transform (position, rotation, lossy scale).

#include <cstdint>

#include "engine/physics/shapes.h"
#include "engine/scene/component.h"

namespace engine {

class ComponentRegistry;
class PhysicsWorld;

class Collider : public Component {
  public:
    Collider() = default;
    // A copy (Instantiate) starts unregistered; it joins when it is enabled.
    Collider(const Collider& other);
    ~Collider() override;

    // Offset of the volume in the object's local space.
    Vec3 center{0.0f};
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
    // Reads "center" and "isTrigger".
    void LoadCommon(const TemplateProps& props);

  private:
    friend class PhysicsWorld;
    // What shapes the volume besides `center` (a box's size, a sphere's radius),
    // so that the world can tell when it must recompute the shape.
    virtual Vec3 ShapeSize() const = 0;

    PhysicsWorld* world_ = nullptr;
    uint32_t proxy_ = 0;
    // Which registration this is: a collider re-enabled is a new participant.
    uint64_t serial_ = 0;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
  public:
    Vec3 size{1.0f};

    Shape WorldShape() const override;
    // "center" [x,y,z], "size" [x,y,z], "isTrigger".
    void Load(const TemplateProps& props) override;

  private:
    Vec3 ShapeSize() const override { return size; }
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
  public:
    float radius = 0.5f;

    // The radius grows with the largest axis of the lossy scale.
    Shape WorldShape() const override;
    // "center" [x,y,z], "radius", "isTrigger".
    void Load(const TemplateProps& props) override;

  private:
    Vec3 ShapeSize() const override { return Vec3(radius); }
};

// Registers "BoxCollider" and "SphereCollider" for templates.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
