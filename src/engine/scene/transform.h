#pragma once
// Position, rotation and scale of a GameObject, relative to its parent, with
// the world values derived through the parent chain.

#include <glm/mat4x4.hpp>

#include "engine/math/math.h"

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }
    Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation_ = FromEuler(degrees); }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) { localScale_ = s; }

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }
    // Product of the scales up the chain (exact without rotated non-uniform scale).
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    // Moves by `delta`, in world space or along the object's own axes.
    void Translate(const Vec3& delta, bool local = false);

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = IdentityQuat();
    Vec3 localScale_{1.0f};
};

}  // namespace engine
