/*
 * Drives a component's life-cycle hooks from its flags and its owner's state. RefreshState
 * compares the wanted state with `enableFired_` and calls a hook only for a difference; RunStart
 * and RunDestroy handle the two ends. Load and RemapReferences both walk Describe, each with its
 * own kind of visitor.
 */
#include "engine/scene/component.h"

#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

// Owner and life-cycle flags keep their defaults, so a copy goes through its own Awake and Start.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

void Component::RemapReferences(const CloneMap& map) {
    FieldVisitor fields(map);
    Describe(fields);
}

void Component::Load(const TemplateProps& props) {
    FieldVisitor fields(props);
    Describe(fields);
}

Transform& Component::transform() const {
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && owner_ && owner_->activeInHierarchy();
}

bool Component::isPendingDestroy() const {
    return pendingDestroy_ || destroying_ || (owner_ && owner_->isPendingDestroy());
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) owner_->scene().HierarchyChanged();
    RefreshState();
}

void Component::RefreshState() {
    if (destroying_ || !owner_) return;
    // Awake may destroy this component; the Ref tells whether it still exists before members are
    // touched again.
    Ref<Component> self(this);
    if (!awoken_ && owner_->activeInHierarchy()) {
        awoken_ = true;
        Awake();
        if (!self) return;
    }
    bool shouldFire = awoken_ && isActiveAndEnabled();
    if (shouldFire && !enableFired_) {
        enableFired_ = true;
        OnEnable();
    } else if (!shouldFire && enableFired_) {
        enableFired_ = false;
        scene().componentDisabled(*this);
        OnDisable();
    }
}

void Component::RunStart() {
    // A disabled component leaves `started_` unset, so a later call can still run Start.
    if (started_ || !isActiveAndEnabled()) return;
    started_ = true;
    Start();
}

void Component::RunDestroy() {
    if (enableFired_) {
        enableFired_ = false;
        OnDisable();
    }
    // From here isActiveAndEnabled is false and RefreshState returns at once, so the calls below
    // cannot enable it again.
    destroying_ = true;
    scene().HierarchyChanged();
    scene().componentDestroyed(*this);
    if (awoken_) OnDestroy();
}

}  // namespace engine
