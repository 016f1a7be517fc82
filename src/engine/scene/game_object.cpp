#include "engine/scene/game_object.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "engine/log/log.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// Tags are few, and every object made from one template repeats its tag, so an
// object keeps a small index into one table of the names in use (main thread,
// like the objects). A deque keeps each name where it is as the table grows.
class TagTable {
  public:
    static TagTable& Instance() {
        static TagTable table;
        return table;
    }
    const std::string& Name(uint16_t index) const { return names_[index]; }
    uint16_t Index(std::string_view name) {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<uint16_t>(i);
        if (names_.size() > std::numeric_limits<uint16_t>::max()) {
            Log::Error("GameObject: too many distinct tags; \"" + std::string(name) +
                       "\" is kept as \"Untagged\"");
            return 0;
        }
        names_.emplace_back(name);
        return static_cast<uint16_t>(names_.size() - 1);
    }

  private:
    std::deque<std::string> names_{"Untagged"};
};

}  // namespace

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children and components go first, while this object still exists.
    children_.clear();
    components_.clear();
}

const std::string& GameObject::tag() const {
    return TagTable::Instance().Name(tag_);
}

void GameObject::SetTag(std::string_view tag) {
    tag_ = TagTable::Instance().Index(tag);
}

// The chain has to end at the scene root, so a detached tree counts as inactive even if all its
// own flags are on.
bool GameObject::activeInHierarchy() const {
    if (!activeSelf_ || destroying_) return false;
    if (isSceneRoot_) return true;
    return parent_ && parent_->activeInHierarchy();
}

bool GameObject::isPendingDestroy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->pendingDestroy_ || o->destroying_) return true;
    return false;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // The parent's activeChildren list depends on this flag, so it is marked stale before any hook
    // can read it.
    if (parent_) parent_->ChildrenChanged();
    RefreshSubtree();
}

GameObject* GameObject::parent() const {
    // Compared with the scene's root rather than read from the parent, so a walk
    // up the parents reads nothing of each but its transform and parent.
    return parent_ != scene_->root_.get() ? parent_ : nullptr;
}

GameObject* GameObject::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

size_t GameObject::siblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

void GameObject::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    size_t from = siblingIndex();
    // The index is the final position, counted after the removal: moving A to 2 in A, B, C, D
    // gives B, C, A, D. Too large an index means last.
    index = std::min(index, siblings.size() - 1);
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<long>(from));
    siblings.insert(siblings.begin() + static_cast<long>(index), std::move(self));
    parent_->ChildrenChanged();
}

void GameObject::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->children_.size() - 1);
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& c) { return c.get() == this; });
    // The caller now owns the object; dropping the result would destroy it with its whole subtree.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    parent_->ChildrenChanged();
    parent_ = nullptr;
    return self;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    GameObject* target = parent ? parent : &scene_->root();
    if (target == parent_ || target == this) return;
    // Walks up from the new parent. Meeting this object on the way would mean a cycle, cut off
    // from the root and owning itself.
    for (GameObject* p = target; p; p = p->parent_) {
        if (p == this) {
            Log::Warning("SetParent: " + name_ + " cannot become a child of its own descendant");
            return;
        }
    }
    // The world pose depends on the parent chain, so it is read before the object is detached.
    Vec3 position = transform_.position();
    Quat rotation = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) return;  // a detached tree is moved with Scene::Adopt
    parent_ = target;
    target->children_.push_back(std::move(self));
    target->ChildrenChanged();
    if (worldPositionStays) {
        transform_.SetPosition(position);
        transform_.SetRotation(rotation);
        Vec3 parentScale = target->transform_.lossyScale();
        // World scale 1 under a parent of scale 2 becomes local scale 0.5.
        transform_.SetLocalScale(scale / parentScale);
    } else {
        transform_.MarkTeleported();  // the world pose jumps with the new parent
    }
    // The new parent may be active where the old one was not, or the reverse.
    RefreshSubtree();
}

// Takes one name per round: "A/B" looks for A among the children, then for B under it. With
// duplicate names the first child not being destroyed wins, and there is no return to a later
// namesake if the rest of the path fails.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty() && node) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (const auto& c : node->children_) {
            if (c->name_ == name && !c->destroying_) {
                next = c.get();
                break;
            }
        }
        node = next;
    }
    // The node is still this object just when the path was empty, which counts as not found.
    return const_cast<GameObject*>(node == this ? nullptr : node);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner must be set before RefreshState, which does nothing without one. On an active
    // object Awake, and OnEnable if enabled, run before this call returns.
    raw->owner_ = this;
    components_.push_back(std::move(component));
    scene_->HierarchyChanged();
    raw->RefreshState();
    return raw;
}

void GameObject::SendTriggerEnter(Collider& other) {
    // By index, without a copy of the list: a component added by a hook waits
    // for the next contact, and a destroyed one stays in the list, marked,
    // until the end of the frame. The checks keep a hook that flushes destroys
    // from leaving this loop on freed storage.
    const Ref<GameObject> self(this);
    const size_t count = components_.size();
    for (size_t i = 0; i < count && self.get() && i < components_.size(); ++i)
        if (Component* c = components_[i].get(); c->isActiveAndEnabled()) c->OnTriggerEnter(other);
}

void GameObject::CollectComponents(std::vector<Component*>& out) const {
    for (const auto& c : components_) out.push_back(c.get());
    for (const auto& c : children_) c->CollectComponents(out);
}

void GameObject::CollectComponentRefs(std::vector<Ref<Component>>& out) const {
    for (const auto& c : components_) out.emplace_back(c.get());
    for (const auto& c : children_) c->CollectComponentRefs(out);
}

void GameObject::ChildrenChanged() {
    activeChildrenStale_ = true;
    scene_->HierarchyChanged();
}

const std::vector<GameObject*>& GameObject::activeChildren() const {
    if (!activeChildren_) activeChildren_ = std::make_unique<std::vector<GameObject*>>();
    if (activeChildrenStale_) {
        activeChildren_->clear();
        // Room for all of them: how many are active changes from frame to frame.
        activeChildren_->reserve(children_.size());
        for (const auto& c : children_)
            if (c->activeSelf_) activeChildren_->push_back(c.get());
        activeChildrenStale_ = false;
    }
    return *activeChildren_;
}

void GameObject::RefreshSubtree() {
    // Held by Ref: a hook may destroy a component further on in the list.
    Scene& scene = *scene_;
    if (scene.refreshDepth_ == scene.refreshLists_.size())
        scene.refreshLists_.push_back(std::make_unique<std::vector<Ref<Component>>>());
    std::vector<Ref<Component>>& all = *scene.refreshLists_[scene.refreshDepth_++];
    struct Leave {
        size_t& depth;
        std::vector<Ref<Component>>& list;
        ~Leave() {
            list.clear();
            --depth;
        }
    } leave{scene.refreshDepth_, all};
    CollectComponentRefs(all);
    for (auto& ref : all)
        if (Component* c = ref.get()) c->RefreshState();
}

void GameObject::MarkDestroying() {
    destroying_ = true;
    scene_->HierarchyChanged();
    // Marks the whole subtree without running any hooks.
    for (const auto& c : children_) c->MarkDestroying();
}

}  // namespace engine
