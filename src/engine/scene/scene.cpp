#include "engine/scene/scene.h"

#include "engine/log/log.h"

namespace engine {
namespace {

// Holds the scene's busy count for one walk and names the walk for log lines.
class Walk {
  public:
    Walk(int& busy, std::string_view& name, std::string_view walk)
        : busy_(busy), name_(name), outer_(name) {
        ++busy_;
        // Only a view is kept, so the text must outlive the walk; callers pass literals. Clear
        // compares this name with the flush's literal, so those two texts must stay equal.
        name_ = walk;
    }
    ~Walk() {
        --busy_;
        name_ = outer_;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

  private:
    int& busy_;
    std::string_view& name_;
    std::string_view outer_;
};

}  // namespace

Scene::Scene() {
    root_ = std::make_unique<GameObject>(*this, "<root>");
    root_->isSceneRoot_ = true;
}

Scene::~Scene() {
    // Clearing here runs the destroy hooks while the scene's signals, services and queues are
    // still alive.
    Clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    return Adopt(CreateDetached(std::move(name)), parent);
}

std::unique_ptr<GameObject> Scene::CreateDetached(std::string name) {
    return std::make_unique<GameObject>(*this, std::move(name));
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object, GameObject* parent) {
    // Taken before the move empties `object`, which must not be null. The parent link and child
    // list are both in place before RefreshSubtree looks at them.
    GameObject* raw = object.get();
    GameObject* target = parent ? parent : root_.get();
    raw->parent_ = target;
    target->children_.push_back(std::move(object));
    target->ChildrenChanged();
    raw->RefreshSubtree();
    return raw;
}

std::unique_ptr<GameObject> Scene::CopyTree(const GameObject& original, CloneMap& map) {
    auto copy = CreateDetached(original.name_);
    map.Add(original, *copy);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->transform_.localPosition_ = original.transform_.localPosition_;
    copy->transform_.localRotation_ = original.transform_.localRotation_;
    copy->transform_.localScale_ = original.transform_.localScale_;
    // Exactly the room the copy needs: a long chart makes thousands of copies.
    copy->components_.reserve(original.components_.size());
    copy->children_.reserve(original.children_.size());
    for (const auto& component : original.components_) {
        if (component->isDestroying()) continue;
        std::unique_ptr<Component> clone = component->Clone();
        clone->owner_ = copy.get();
        map.Add(*component, *clone);
        copy->components_.push_back(std::move(clone));
    }
    for (const auto& child : original.children_) {
        if (child->destroying_) continue;
        auto childCopy = CopyTree(*child, map);
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent,
                               bool worldPositionStays) {
    CloneMap map;
    std::unique_ptr<GameObject> copy = CopyTree(original, map);
    // Map uses a binary search, so the entries must be sorted first. Remapping waits for the whole
    // copy because a component may refer to one copied after it, and comes before Adopt so that
    // the copy enters the scene with its references already switched.
    map.Seal();
    std::vector<Component*> components;
    components.reserve(GameObject::kTypicalComponents);
    copy->CollectComponents(components);
    for (Component* c : components) c->RemapReferences(map);
    if (worldPositionStays) {
        // World position and rotation are applied after Adopt, once the new parent is set. Scale
        // is not adjusted: the copy keeps the original's local scale under whatever parent it
        // gets.
        Vec3 position = original.transform_.position();
        Quat rotation = original.transform_.rotation();
        GameObject* raw = Adopt(std::move(copy), parent);
        raw->transform_.SetPosition(position);
        raw->transform_.SetRotation(rotation);
        return raw;
    }
    return Adopt(std::move(copy), parent);
}

void Scene::Destroy(GameObject* object) {
    if (!object || object == root_.get() || object->destroying_) return;
    object->pendingDestroy_ = true;
    // An object may be queued twice, or along with its parent. The flush skips the later entry
    // because its reference reads null by then.
    pendingObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->isDestroying()) return;
    component->pendingDestroy_ = true;
    pendingComponents_.emplace_back(component);
}

void Scene::KeepAcrossLoads(GameObject* object) {
    if (!object || IsKeptAcrossLoads(object)) return;
    // DestroyUnkept looks at top-level objects only, so a kept child left in place would go down
    // with its parent.
    if (object->parent()) object->SetParent(nullptr);
    kept_.emplace_back(object);
}

bool Scene::IsKeptAcrossLoads(const GameObject* object) const {
    for (const auto& ref : kept_)
        if (ref.get() == object) return true;
    return false;
}

void Scene::DestroyUnkept() {
    std::erase_if(kept_, [](const Ref<GameObject>& ref) { return !ref; });
    for (GameObject* top : roots())
        if (!IsKeptAcrossLoads(top)) Destroy(top);
}

GameObject* Scene::Find(std::string_view pathOrName) const {
    if (pathOrName.find('/') != std::string_view::npos) return root_->Find(pathOrName);
    // A kept list: the search runs no hook, so it never nests.
    std::vector<const GameObject*>& stack = findStack_;
    stack.assign(1, root_.get());
    while (!stack.empty()) {
        const GameObject* node = stack.back();
        stack.pop_back();
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it) {
            if ((*it)->destroying_) continue;
            stack.push_back(it->get());
        }
        if (node != root_.get() && node->name_ == pathOrName) return const_cast<GameObject*>(node);
    }
    return nullptr;
}

namespace {

// An inactive object's subtree holds no active component, so it is not walked:
// a frame costs what is active, not everything the scene holds. The walk only
// enters active objects that are not being destroyed, so a component found on
// the way is active and enabled when it is enabled and not being destroyed.
// A few children are looked at directly; only a longer list is worth the kept
// list of active ones, which costs an allocation the first time it is made.
constexpr size_t kChildrenLookedAtDirectly = 8;

void CollectActive(const GameObject& object, std::vector<Component*>& out) {
    for (size_t i = 0; i < object.componentCount(); ++i)
        if (Component* c = object.component(i); c->enabled() && !c->isDestroying())
            out.push_back(c);
    if (object.childCount() <= kChildrenLookedAtDirectly) {
        for (size_t i = 0; i < object.childCount(); ++i)
            if (const GameObject* child = object.child(i);
                child->activeSelf() && !child->isDestroying())
                CollectActive(*child, out);
        return;
    }
    for (const GameObject* child : object.activeChildren())
        if (!child->isDestroying()) CollectActive(*child, out);
}

}  // namespace

const std::vector<Component*>& Scene::ActiveComponents() {
    // The two versions start out different, so the first call builds the list. The reference is to
    // the member, which a later call may rebuild.
    if (!ActiveComponentsCurrent()) {
        active_.clear();
        CollectActive(*root_, active_);
        activeVersion_ = hierarchyVersion_;
    }
    return active_;
}

bool Scene::RefuseDuringWalk(std::string_view call, std::string_view instead) const {
    if (busy_ == 0) return false;
    Log::Error("Scene::" + std::string(call) + ": called during " + std::string(walk_) +
               "; refused (" + std::string(instead) + ")");
    return true;
}

void Scene::Update(float dt) {
    // Destroys are deferred to the end of the frame and a flush is refused
    // while this runs, so these pointers stay valid for the whole pass; the
    // state checks skip what changed meanwhile.
    if (RefuseDuringWalk("Update", "the engine updates the scene once a frame")) return;
    Walk walk(busy_, walk_, "Scene::Update");
    // A copy: a hook that changes the hierarchy must not rebuild the list under
    // this loop. Walks do not nest (a nested one is refused), so one scratch serves.
    walking_.assign(ActiveComponents().begin(), ActiveComponents().end());
    const std::vector<Component*>& components = walking_;
    for (Component* c : components) c->RunStart();
    // While nothing changed since the list was made, all of it is still active and enabled.
    for (Component* c : components)
        if (c->started_ && (ActiveComponentsCurrent() || c->isActiveAndEnabled())) c->Update(dt);
}

void Scene::LateUpdate(float dt) {
    if (RefuseDuringWalk("LateUpdate", "the engine updates the scene once a frame")) return;
    Walk walk(busy_, walk_, "Scene::LateUpdate");
    walking_.assign(ActiveComponents().begin(), ActiveComponents().end());
    for (Component* c : walking_)
        if (c->started_) c->LateUpdate(dt);
}

void Scene::Reserve(size_t components, size_t objects) {
    active_.reserve(components);
    walking_.reserve(components);
    pendingObjects_.reserve(objects);
    flushingObjects_.reserve(objects);
    tornDown_.reserve(objects);
    sweptParents_.reserve(objects);
    doomed_.reserve(objects);
    pendingComponents_.reserve(objects);
    flushingComponents_.reserve(objects);
    tearDownComponents_.reserve(components);
    tearDownRefs_.reserve(components);
}

void Scene::TearDown(GameObject& object) {
    tearDownComponents_.clear();
    object.CollectComponents(tearDownComponents_);
    tearDownRefs_.assign(tearDownComponents_.begin(), tearDownComponents_.end());
    object.MarkDestroying();
    for (auto& ref : tearDownRefs_)
        if (Component* c = ref.get(); c && !c->destroying_) c->RunDestroy();
    tearDownRefs_.clear();
    if (object.parent_) tornDown_.push_back(&object);
}

void Scene::DetachTornDown() {
    for (GameObject* object : tornDown_) {
        GameObject* parent = object->parent_;
        // A parent on its way out takes its children with it.
        if (parent->destroying_ || parent->childSweepListed_) continue;
        parent->childSweepListed_ = true;
        sweptParents_.push_back(parent);
    }
    tornDown_.clear();
    // Nothing is deleted before every list is swept, so each parent still exists here.
    for (GameObject* parent : sweptParents_) {
        parent->childSweepListed_ = false;
        for (auto& child : parent->children_)
            if (child->destroying_) doomed_.push_back(std::move(child));
        std::erase(parent->children_, nullptr);
        parent->ChildrenChanged();
    }
    sweptParents_.clear();
    for (auto& object : doomed_) object->parent_ = nullptr;
    doomed_.clear();
}

void Scene::FlushDestroyed() {
    if (RefuseDuringWalk("FlushDestroyed",
                         "call Destroy; pending destroys are carried out at the end of the frame"))
        return;
    Walk walk(busy_, walk_, "Scene::FlushDestroyed");
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        // Swapped with scratch lists, which keeps both allocations for the next frame.
        flushingComponents_.swap(pendingComponents_);
        for (auto& ref : flushingComponents_) {
            Component* c = ref.get();
            if (!c || c->destroying_) continue;
            c->RunDestroy();
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](const auto& owned) { return owned.get() == c; });
            HierarchyChanged();
        }
        flushingComponents_.clear();
        flushingObjects_.swap(pendingObjects_);
        for (auto& ref : flushingObjects_)
            if (GameObject* o = ref.get(); o && !o->destroying_) TearDown(*o);
        flushingObjects_.clear();
        DetachTornDown();
    }
}

void Scene::Clear() {
    if (walk_ == "Scene::FlushDestroyed") {
        // The running flush repeats until nothing is pending, so it carries these out.
        for (GameObject* top : root_->children()) Destroy(top);
        return;
    }
    if (RefuseDuringWalk("Clear",
                         "call DestroyUnkept or Destroy; the end of the frame carries them out"))
        return;
    // Kept objects are queued as well. The root itself stays, so the scene can be filled again.
    for (GameObject* top : root_->children()) Destroy(top);
    FlushDestroyed();
}

}  // namespace engine
