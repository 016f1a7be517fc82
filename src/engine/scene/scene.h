#pragma once
// The scene: owns every GameObject, runs the per-frame hooks and carries out
// destroys at the end of the frame.
//
// Update order, each frame: every component that is active and enabled gets
// Start (once) and then Update, in hierarchy order (top-level objects in
// creation order, each object before its children, components in the order
// they were added); LateUpdate follows in the same order. Objects created
// during the pass join from the next frame.
//
// The walks (Update, LateUpdate, FlushDestroyed, Clear) hold a busy count: a
// hook that would free objects from under a running walk (FlushDestroyed or
// Clear from inside one) is refused with a log line; Destroy is the call to
// make there, and the end of the frame carries it out.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/scene/signal.h"

namespace engine {

// Maps each object and component of an original tree to its copy. A copied
// tree is small and mapped all at once, so a sorted flat list beats a hash map.
class CloneMap {
  public:
    CloneMap() { entries_.reserve(kTypicalTree); }
    void Add(const Object& original, Object& copy) {
        sorted_ = sorted_ && (entries_.empty() || Before(entries_.back().first, original.id()));
        entries_.emplace_back(original.id(), &copy);
    }
    // Call once every object is added, before the first Map.
    void Seal() {
        if (!sorted_) std::sort(entries_.begin(), entries_.end(), ByOriginal);
        sorted_ = true;
    }
    // The copy of `original`, or `original` itself when it lies outside the copied tree.
    template <class T>
    T* Map(T* original) const {
        if (!original) return nullptr;
        std::pair<ObjectId, Object*> key{original->id(), nullptr};
        auto it = std::lower_bound(entries_.begin(), entries_.end(), key, ByOriginal);
        return it == entries_.end() || it->first != key.first ? original
                                                              : static_cast<T*>(it->second);
    }
    template <class T>
    void Remap(Ref<T>& ref) const {
        ref = Ref<T>(Map(ref.get()));
    }

  private:
    static bool ByOriginal(const std::pair<ObjectId, Object*>& a,
                           const std::pair<ObjectId, Object*>& b) {
        return Before(a.first, b.first);
    }
    static bool Before(ObjectId a, ObjectId b) {
        return a.slot != b.slot ? a.slot < b.slot : a.generation < b.generation;
    }

    static constexpr size_t kTypicalTree = 16;  // a template's objects and components
    std::vector<std::pair<ObjectId, Object*>> entries_;
    bool sorted_ = true;
};

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new object under `parent` (top level when null), active.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A new object outside the scene: its components wake only once Adopt puts
    // it in, so a loader can set their fields first.
    std::unique_ptr<GameObject> CreateDetached(std::string name);
    GameObject* Adopt(std::unique_ptr<GameObject> object, GameObject* parent = nullptr);

    // Deep copy of `original` (objects, components and their fields) under
    // `parent`. References that point inside the original point at the copies.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr,
                            bool worldPositionStays = false);

    // Deferred to the end of the frame; until then the object still exists.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    // A top-level object that survives ReplaceContent (the engines' "don't
    // destroy on load"); a child is moved to the top level first.
    void KeepAcrossLoads(GameObject* object);
    bool IsKeptAcrossLoads(const GameObject* object) const;
    // Destroys every top-level object that is not kept (at the end of the frame).
    void DestroyUnkept();

    std::vector<GameObject*> roots() const { return root_->children(); }
    // An object by '/'-separated path from the top level, or the first object
    // anywhere with this name when the text has no '/'.
    GameObject* Find(std::string_view pathOrName) const;

    // One frame of Start + Update, then LateUpdate; neither runs inside a walk.
    void Update(float dt);
    void LateUpdate(float dt);
    // Carries out pending destroys (repeats until none are left). Refused
    // inside a walk of this scene.
    void FlushDestroyed();
    // Destroys everything, with OnDisable and OnDestroy. Refused during Update
    // and LateUpdate; inside FlushDestroyed the running flush carries it out.
    void Clear();
    // Room in the lists a frame uses for `components` active at once and
    // `objects` destroyed in one frame, so that frames within those figures
    // allocate nothing. Lists still grow past them when they must.
    void Reserve(size_t components, size_t objects);
    size_t activeComponentCount() { return ActiveComponents().size(); }
    // True while one of the walks above runs.
    bool busy() const { return busy_ > 0; }

    // The services this scene's components use (filled by whoever made the scene).
    Services& services() { return services_; }
    template <class T>
    T* Get() const {
        return services_.Get<T>();
    }
    GameObject& root() { return *root_; }

    // Raised just before a component's OnDisable (its object deactivated
    // included) and its OnDestroy; the services hear through these what a
    // component leaves behind (its tasks, its tweens).
    Signal<const Component&> componentDisabled;
    Signal<const Component&> componentDestroyed;

  private:
    friend class GameObject;
    friend class Component;
    // The active and enabled components in update order. Kept from one walk to
    // the next until an object or component is added, removed, moved, switched
    // or destroyed, so a frame in which nothing of that changed walks no tree.
    const std::vector<Component*>& ActiveComponents();
    bool ActiveComponentsCurrent() const { return activeVersion_ == hierarchyVersion_; }
    void HierarchyChanged() { ++hierarchyVersion_; }
    std::unique_ptr<GameObject> CopyTree(const GameObject& original, CloneMap& map);
    void TearDown(GameObject& object);
    // Takes the objects torn down by this round out of their parents, one pass
    // over each parent's children however many of them go, then deletes them.
    void DetachTornDown();
    // Logs and returns false when a walk runs; `instead` says what to call.
    bool RefuseDuringWalk(std::string_view call, std::string_view instead) const;

    Services services_;
    int busy_ = 0;
    std::string_view walk_;
    std::unique_ptr<GameObject> root_;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    std::vector<Ref<GameObject>> kept_;
    std::vector<Component*> active_;
    // Scratch storage reused from frame to frame, so that a steady frame allocates nothing.
    std::vector<Component*> walking_;  // the list an update walk runs over
    std::vector<Ref<GameObject>> flushingObjects_;
    std::vector<Ref<Component>> flushingComponents_;
    std::vector<Component*> tearDownComponents_;
    std::vector<Ref<Component>> tearDownRefs_;
    // One list for each refresh under way: a hook that changes activity refreshes
    // again inside the first, and each list keeps its place while more are added.
    std::vector<std::unique_ptr<std::vector<Ref<Component>>>> refreshLists_;
    size_t refreshDepth_ = 0;
    mutable std::vector<const GameObject*> findStack_;  // scratch of Find
    std::vector<GameObject*> tornDown_;
    std::vector<GameObject*> sweptParents_;
    std::vector<std::unique_ptr<GameObject>> doomed_;
    uint64_t hierarchyVersion_ = 1;
    uint64_t activeVersion_ = 0;
};

// Shorthands for game code.
inline void Destroy(GameObject* object) {
    if (object) object->scene().Destroy(object);
}
inline void Destroy(Component* component) {
    if (component && component->gameObject()) component->scene().Destroy(component);
}

}  // namespace engine
