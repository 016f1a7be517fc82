/*
 * Derives world poses by walking the parent chain on each call, with no cached matrix, and spreads
 * change marks down the tree. World setters convert into the parent's space, store a local value
 * and then call MarkChanged. That enters MarkSubtree only when this round has no mark as strong
 * yet.
 */
#include "engine/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/game_object.h"

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localMatrix() const {
    // A point is scaled first, then rotated, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = localMatrix();
    for (Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
    Transform* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    MarkChanged();
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quat& world) {
    Transform* p = parent();
    // World is parent times local, so the parent's inverse goes on the left.
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    MarkChanged();
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

void Transform::NotifyWatchers() {
    for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->OnTransformChanged(false);
}

void Transform::Watch(TransformWatcher& watcher) {
    watcher.nextWatcher_ = watchers_;
    watchers_ = &watcher;
}

void Transform::Unwatch(TransformWatcher& watcher) {
    // Walking the links rather than the watchers lets the head be removed like any other entry; an
    // unknown watcher changes nothing.
    for (TransformWatcher** link = &watchers_; *link; link = &(*link)->nextWatcher_) {
        if (*link == &watcher) {
            *link = watcher.nextWatcher_;
            watcher.nextWatcher_ = nullptr;
            return;
        }
    }
}

void Transform::MarkSubtree(Kind kind) {
    // The children go through MarkChanged, so subtrees already marked as strongly are skipped: a
    // Teleport after a Move in the same round passes down again, a Move after a Teleport does not.
    markRound_ = round_;
    markKind_ = kind;
    bool teleport = kind == Kind::Teleport;
    for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->OnTransformChanged(teleport);
    for (size_t i = 0; i < owner_->childCount(); ++i)
        owner_->child(i)->transform().MarkChanged(kind);
}

void Transform::Translate(const Vec3& delta, bool local) {
    SetPosition(position() + (local ? rotation() * delta : delta));
}

}  // namespace engine
