#pragma once
// A named node of the scene: tag, layer, active flag, transform, ordered
// children and components. The scene owns every object; other code holds
// Ref<GameObject> or uses raw pointers only within a frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class GameObject final : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const;
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return this->tag() == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        layer_ = layer;
        transform_.NotifyWatchers();  // colliders re-read their layer
    }

    bool activeSelf() const { return activeSelf_; }
    // Active only when it and every parent are active, and it is in the scene.
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool isDestroying() const { return destroying_; }
    // True from the Destroy call on (for it or a parent) until the end of the
    // frame, so contacts and events can already leave it alone.
    bool isPendingDestroy() const;
    // The same for this object alone, not its parents: for walks down the
    // tree that stop at a destroyed parent anyway.
    bool isMarkedForDestroy() const { return pendingDestroy_ || destroying_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Null for a top-level object.
    GameObject* parent() const;
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t index) const;
    std::vector<GameObject*> children() const;
    // The children whose own flag is on, in child order. Kept until a child is
    // added, removed, moved or switched, so a frame's walk skips a long list of
    // hidden children without looking at each one.
    const std::vector<GameObject*>& activeChildren() const;
    size_t siblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();

    // Descendant by a '/'-separated path of names, e.g. "Toast/Img/TxtContent".
    GameObject* Find(std::string_view path) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    size_t componentCount() const { return components_.size(); }
    Component* component(size_t index) const { return components_[index].get(); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* typed = As<T>(c.get()); typed && !c->isDestroying()) return typed;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* typed = As<T>(c.get()); typed && !c->isDestroying()) out.push_back(typed);
        return out;
    }
    // This object first, then the children depth-first, in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* own = GetComponent<T>()) return own;
        for (const auto& c : children_)
            if (auto* found = c->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent())
            if (auto* found = o->GetComponent<T>()) return found;
        return nullptr;
    }

    // `c` as a T, or null. The outcome of a cast depends only on the
    // component's dynamic type, so it is worked out once per type and remembered: lookups run for
    // every object placed, and a failed dynamic_cast walks the whole class hierarchy.
    template <class T>
    static T* As(Component* c) {
        struct Known {
            const std::type_info* type;
            bool isT;
            std::ptrdiff_t offset;
        };
        thread_local std::vector<Known> known;
        const std::type_info* type = &typeid(*c);
        for (const Known& k : known)
            if (k.type == type)
                return k.isT ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset)
                             : nullptr;
        T* cast = dynamic_cast<T*>(c);
        std::ptrdiff_t offset =
            cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(c) : 0;
        known.push_back({type, cast != nullptr, offset});
        return cast;
    }

    // Calls OnTriggerEnter on every active and enabled component.
    void SendTriggerEnter(Collider& other);

    Scene& scene() const { return *scene_; }

  private:
    friend class Scene;
    friend class Component;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* c : GetComponents<T>()) out.push_back(c);
        for (const auto& c : children_) c->CollectInChildren(out, includeInactive);
    }
    // Room for a small subtree's components, so collecting them allocates once.
    static constexpr size_t kTypicalComponents = 16;
    void CollectComponents(std::vector<Component*>& out) const;
    void CollectComponentRefs(std::vector<Ref<Component>>& out) const;
    void ChildrenChanged();
    void RefreshSubtree();
    std::unique_ptr<GameObject> DetachFromParent();
    void MarkDestroying();

    // Laid out for size, as a long chart places tens of thousands of objects,
    // with the flags beside the parent and the transform, which a frame's walks read.
    Scene* scene_;
    std::string name_;
    int layer_ = 0;
    uint16_t tag_ = 0;  // in the table of tag names; 0 is "Untagged"
    bool activeSelf_ : 1 = true;
    bool destroying_ : 1 = false;
    bool pendingDestroy_ : 1 = false;
    bool isSceneRoot_ : 1 = false;
    bool childSweepListed_ : 1 = false;  // a teardown sweeps this object's children
    mutable bool activeChildrenStale_ : 1 = true;
    GameObject* parent_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Made on first use: only a parent of many children keeps the list.
    mutable std::unique_ptr<std::vector<GameObject*>> activeChildren_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace engine
