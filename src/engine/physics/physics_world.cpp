#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

bool ValidLayer(int layer) {
    return layer >= 0 && layer < PhysicsWorld::kLayerCount;
}

bool IsFinite(const Bounds& b) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(b.min[i]) || !std::isfinite(b.max[i])) return false;
    return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    std::fill(std::begin(layerMasks_), std::end(layerMasks_), ~0u);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders that outlive the world must not call back into it.
    for (Proxy& p : proxies_) {
        if (Collider* c = p.serial ? p.collider.get() : nullptr) {
            c->world_ = nullptr;
            c->serial_ = 0;
        }
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Warning("PhysicsWorld::SetLayerCollision: layers " + std::to_string(a) + " and " +
                     std::to_string(b) + " must both lie in 0..31; the call is ignored");
        return;
    }
    auto set = [collide](uint32_t& mask, int layer) {
        mask = collide ? mask | (1u << layer) : mask & ~(1u << layer);
    };
    set(layerMasks_[a], b);
    set(layerMasks_[b], a);
}

bool PhysicsWorld::CanCollide(int a, int b) const {
    return ValidLayer(a) && ValidLayer(b) && (layerMasks_[a] >> b & 1u);
}

void PhysicsWorld::Register(Collider& collider) {
    if (collider.world_) return;
    uint32_t id;
    if (!freeSlots_.empty()) {
        id = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        id = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
        broad_.emplace_back();
    }
    proxies_[id] = Proxy{};
    proxies_[id].collider = Ref<Collider>(&collider);
    proxies_[id].serial = nextSerial_++;
    broad_[id] = BroadProxy{};
    collider.world_ = this;
    collider.proxy_ = id;
    collider.serial_ = proxies_[id].serial;
    sweep_.Add(id);
    ++liveCount_;
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.world_ != this) return;
    uint32_t id = collider.proxy_;
    proxies_[id] = Proxy{};
    broad_[id] = BroadProxy{};
    releasedSlots_.push_back(id);
    sweep_.Remove(id);
    collider.world_ = nullptr;
    collider.serial_ = 0;
    --liveCount_;
}

void PhysicsWorld::Step() {
    if (stepping_) {
        Log::Warning(
            "PhysicsWorld::Step was called from a trigger callback; the nested call is ignored");
        return;
    }
    stepping_ = true;
    RefreshProxies();
    sweep_.FindPairs(broad_, candidates_);
    freeSlots_.insert(freeSlots_.end(), releasedSlots_.begin(), releasedSlots_.end());
    releasedSlots_.clear();
    NarrowPhase();
    CollectNewContacts();
    stats_ = {liveCount_, sweep_.comparisons(), contacts_.size(), pending_.size()};
    Dispatch();
    stepping_ = false;
}

void PhysicsWorld::RefreshProxies() {
    for (uint32_t id = 0; id < proxies_.size(); ++id)
        if (proxies_[id].serial) RefreshProxy(id);
}

void PhysicsWorld::RefreshProxy(uint32_t id) {
    Proxy& p = proxies_[id];
    BroadProxy& b = broad_[id];
    Collider* c = p.collider.get();
    if (!c) {
        // Unregistering is the collider's job; a dead handle is only left out.
        b.layerBit = b.layerMask = 0;
        return;
    }
    const GameObject* owner = c->gameObject();
    p.owner = owner;
    int layer = owner->layer();
    if (!ValidLayer(layer)) {
        if (!p.warnedLayer)
            Log::Warning("Collider on '" + owner->name() + "' is on layer " +
                         std::to_string(layer) +
                         ", outside 0..31; it touches nothing until its layer is valid");
        p.warnedLayer = true;
        b.layerBit = b.layerMask = 0;
        return;
    }
    // Most of a road stands still: its shapes are kept until something moves.
    if (!p.pose.Unchanged(c->transform(), c->center, c->ShapeSize())) {
        p.shape = c->WorldShape();
        b.bounds = BoundsOf(p.shape);
        p.finite = IsFinite(p.shape) && IsFinite(b.bounds);
    }
    if (!p.finite) {
        if (!p.warnedShape)
            Log::Warning("Collider on '" + owner->name() +
                         "' has a position, rotation or size that is not a finite number; it "
                         "touches nothing until they are finite");
        p.warnedShape = true;
        b.layerBit = b.layerMask = 0;
        return;
    }
    b.layerBit = 1u << layer;
    b.layerMask = layerMasks_[layer];
}

void PhysicsWorld::NarrowPhase() {
    contacts_.clear();
    for (auto [a, b] : candidates_) {
        const Proxy& pa = proxies_[a];
        const Proxy& pb = proxies_[b];
        if (pa.owner == pb.owner || !Overlaps(pa.shape, pb.shape)) continue;
        if (pa.serial < pb.serial)
            contacts_.push_back({{pa.serial, pb.serial}, a, b});
        else
            contacts_.push_back({{pb.serial, pa.serial}, b, a});
    }
    std::sort(contacts_.begin(), contacts_.end(),
              [](const Contact& x, const Contact& y) { return x.key < y.key; });
}

void PhysicsWorld::CollectNewContacts() {
    pending_.clear();
    auto old = previous_.begin();
    for (const Contact& c : contacts_) {
        while (old != previous_.end() && *old < c.key) ++old;
        if (old != previous_.end() && *old == c.key) continue;
        pending_.push_back({proxies_[c.first].collider, proxies_[c.second].collider, c.key});
    }
    previous_.clear();
    for (const Contact& c : contacts_) previous_.push_back(c.key);
}

Collider* PhysicsWorld::StillLive(const Ref<Collider>& ref, uint64_t serial, bool newContact) {
    Collider* c = ref.get();
    // Same serial: still the registration that made the contact, not a later re-enable.
    if (!c || c->serial_ != serial || !c->isActiveAndEnabled()) return nullptr;
    // A collider already on its way out starts no new contact (a coin that
    // removed itself is not taken twice), but both sides hear a contact that began.
    return newContact && c->isPendingDestroy() ? nullptr : c;
}

void PhysicsWorld::Dispatch() {
    // Callbacks may disable, destroy or create colliders (pending_ may not be
    // touched by them: a nested Step is refused), so each side is looked up afresh.
    for (const PendingEnter& enter : pending_) {
        Collider* a = StillLive(enter.first, enter.key.first, true);
        Collider* b = StillLive(enter.second, enter.key.second, true);
        if (!a || !b) continue;
        a->gameObject()->SendTriggerEnter(*b);
        a = StillLive(enter.first, enter.key.first, false);
        b = StillLive(enter.second, enter.key.second, false);
        if (!a || !b) continue;
        b->gameObject()->SendTriggerEnter(*a);
    }
    pending_.clear();
}

}  // namespace engine
