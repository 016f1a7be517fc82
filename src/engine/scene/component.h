#pragma once
// Behaviour attached to a GameObject. The engine calls the hooks in this
// order: Awake once, when the object is first active in the hierarchy
// (whether or not the component is enabled); OnEnable / OnDisable with each
// change of "active and enabled"; Start once, before the first Update; then
// Update and LateUpdate every frame; OnTriggerEnter on contacts; OnDestroy
// when it is destroyed, if it was ever awake.

#include <memory>
#include <string>

#include "engine/scene/object.h"

namespace engine {

class Collider;
class GameObject;
class Scene;
class Transform;
class CloneMap;
class TemplateProps;
class FieldVisitor;

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isDestroying() const { return destroying_; }
    // True from the Destroy call (of it or its object) until the end of the frame.
    bool isPendingDestroy() const;
    // The same for the component alone, not its object (walks check the objects).
    bool isMarkedForDestroy() const { return pendingDestroy_ || destroying_; }

    template <class T>
    T* GetComponent() const;

    // A deep copy for Instantiate: the copy constructor carries the fields.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // The fields a template sets and the references a copy remaps, declared
    // once (scene/field_visitor.h); Load and RemapReferences walk it.
    virtual void Describe(FieldVisitor&) {}
    // After a whole tree is copied: point references into the original tree at the copies.
    virtual void RemapReferences(const CloneMap& map);
    // Reads the fields a template sets (see scene/template.h).
    virtual void Load(const TemplateProps& props);

    virtual void OnTriggerEnter(Collider&) {}

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float) {}
    virtual void LateUpdate(float) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;

    // Brings the hooks in line with the current active and enabled state.
    void RefreshState();
    void RunStart();
    void RunDestroy();

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableFired_ = false;
    bool destroying_ = false;
    bool pendingDestroy_ = false;
};

// Base for concrete components: supplies Clone through the copy constructor.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
