#pragma once
// Position, rotation and scale of a GameObject, relative to its parent, with
// the world values derived through the parent chain.
//
// Change marks: whoever keeps something derived from a world pose (a physics
// volume) watches the transform with a TransformWatcher and hears of every
// write to it or to any parent, and of a move to another parent, so that
// nothing has to compare poses frame after frame. A write notifies its
// subtree once per round; the reader that drains the notifications starts a
// new round (NewChangeRound) before it reads, so later writes notify again.
//
// A pose change is motion by default: a trigger volume sweeps along the way
// from its last pose, so a fast object meets what lies between. MarkTeleported
// says that the change since the last round is a jump instead (a reset to the
// start): the volume appears at its new pose without sweeping.

#include <cstdint>
#include <glm/mat4x4.hpp>

#include "engine/math/math.h"

namespace engine {

class GameObject;
class Transform;

class TransformWatcher {
  public:
    // The world pose of the watched transform may have changed; `teleport`
    // when the change is to be taken as a jump. Also called, without a
    // teleport, when something else the watcher reads of the object changed
    // (its layer). Must not write transforms.
    virtual void OnTransformChanged(bool teleport) = 0;

  protected:
    TransformWatcher() = default;
    TransformWatcher(const TransformWatcher&) {}
    TransformWatcher& operator=(const TransformWatcher&) { return *this; }
    ~TransformWatcher() = default;

  private:
    friend class Transform;
    TransformWatcher* nextWatcher_ = nullptr;  // the transform's list
};

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        MarkChanged();
    }
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        MarkChanged();
    }
    Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) {
        localRotation_ = FromEuler(degrees);
        MarkChanged();
    }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        MarkChanged();
    }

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

    // The pose of this transform and its subtree changed since the last round
    // as a jump, not as motion (e.g. the car put back at the start).
    void MarkTeleported() { MarkChanged(Kind::Teleport); }
    // Tells this transform's own watchers, not its subtree's, that something
    // else they read of the object changed (GameObject::SetLayer).
    void NotifyWatchers();

    void Watch(TransformWatcher& watcher);
    void Unwatch(TransformWatcher& watcher);
    // Called by the reader of the notifications before it reads.
    static void NewChangeRound() { ++round_; }

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

  private:
    friend class GameObject;
    friend class Scene;
    enum class Kind : uint8_t { None, Move, Teleport };

    // Cheap when this subtree has already heard of a change as strong this round.
    void MarkChanged(Kind kind = Kind::Move) {
        if (markRound_ != round_ || markKind_ < kind) MarkSubtree(kind);
    }
    void MarkSubtree(Kind kind);

    static inline uint64_t round_ = 1;

    GameObject* owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = IdentityQuat();
    Vec3 localScale_{1.0f};
    TransformWatcher* watchers_ = nullptr;
    // Invariant: marked in the current round means every watcher in the
    // subtree has heard of a change at least as strong since its reader last read.
    uint64_t markRound_ = 0;
    Kind markKind_ = Kind::None;
};

}  // namespace engine
