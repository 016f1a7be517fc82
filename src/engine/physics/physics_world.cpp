/*
 * Turns change marks from colliders into trigger callbacks, one Step at a time. A collider's slot
 * id indexes both proxies_ and broad_, and its serial tells one registration from the next in the
 * same slot. Step re-reads the marked slots, lets the broad phase pair them with what lies near,
 * narrows those pairs to touches with a moment, compares them with the contacts of the last step,
 * and only then runs callbacks. Callbacks may therefore register, unregister or move colliders:
 * their marks wait in changed_ for the next Step.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <optional>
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
            c->transform().Unwatch(*c);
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
    // Pairs on these layers are judged afresh.
    for (uint32_t id = 0; id < proxies_.size(); ++id) {
        const Proxy& p = proxies_[id];
        // broad_ holds a copy of the mask from the last reading, so the new matrix reaches a pair
        // only when its sides are re-read. The mark is no jump: a collider that also moved still
        // sweeps.
        if (p.serial && (p.owner->layer() == a || p.owner->layer() == b)) MarkChanged(id, false);
    }
}

bool PhysicsWorld::CanCollide(int a, int b) const {
    return ValidLayer(a) && ValidLayer(b) && (layerMasks_[a] >> b & 1u);
}

// Takes a freed slot if there is one, otherwise grows proxies_ and broad_ together so that one id
// fits both. Registering twice does nothing.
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
    Proxy& p = proxies_[id];
    p = Proxy{};
    p.collider = Ref<Collider>(&collider);
    // Serials are not handed out twice, so a contact that names this slot from an earlier occupant
    // no longer matches it.
    p.serial = nextSerial_++;
    p.owner = collider.gameObject();
    broad_[id] = BroadProxy{};
    collider.world_ = this;
    collider.proxy_ = id;
    collider.serial_ = p.serial;
    Collider::BindValue(collider.center, &collider);
    collider.BindVolume(&collider);
    collider.transform().Watch(collider);
    MarkChanged(id, true);
    ++liveCount_;
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.world_ != this) return;
    uint32_t id = collider.proxy_;
    if (proxies_[id].still) broadPhase_.RemoveStill(id);
    collider.transform().Unwatch(collider);
    // Lists that still name the slot skip it by its zero serial.
    proxies_[id] = Proxy{};
    broad_[id] = BroadProxy{};
    // Not put straight into freeSlots_: the broad phase may still hold the id as a pending
    // removal, and it must not be added again before the next FindPairs. Step moves it over after
    // that call.
    releasedSlots_.push_back(id);
    collider.world_ = nullptr;
    collider.serial_ = 0;
    --liveCount_;
}

void PhysicsWorld::MarkChanged(uint32_t id, bool jumped) {
    Proxy& p = proxies_[id];
    // A jump sticks until the next reading: a teleport followed by an ordinary move in the same
    // frame is still not swept.
    p.jumped = p.jumped || jumped;
    if (p.changed) return;
    p.changed = true;
    changed_.push_back(id);
}

void PhysicsWorld::Reserve(size_t colliders) {
    proxies_.reserve(colliders);
    broad_.reserve(colliders);
    freeSlots_.reserve(colliders);
    releasedSlots_.reserve(colliders);
    changed_.reserve(colliders);
    moving_.reserve(colliders);
    candidates_.reserve(colliders);
    touches_.reserve(colliders);
    contacts_.reserve(colliders);
    next_.reserve(colliders);
    pending_.reserve(colliders);
    broadPhase_.Reserve(colliders);
}

void PhysicsWorld::Step() {
    if (stepping_) {
        Log::Warning(
            "PhysicsWorld::Step was called from a trigger callback; the nested call is ignored");
        return;
    }
    stepping_ = true;
    // Writes from here on (callbacks, the rest of the frame) notify afresh.
    Transform::NewChangeRound();
    TakeChanges();
    broadPhase_.FindPairs(broad_, moving_, candidates_);
    freeSlots_.insert(freeSlots_.end(), releasedSlots_.begin(), releasedSlots_.end());
    releasedSlots_.clear();
    NarrowPhase();
    UpdateContacts();
    // Counted before Dispatch, which empties pending_ and whose callbacks may change liveCount_.
    stats_ = {liveCount_, broadPhase_.comparisons(), contacts_.size(), pending_.size(),
              moving_.size()};
    // NarrowPhase has used the flag by now; from the next step on these colliders can meet others
    // along the way.
    for (uint32_t id : moving_) proxies_[id].fresh = false;
    Dispatch();
    stepping_ = false;
}

void PhysicsWorld::TakeChanges() {
    if (recheckAll_) RecheckAll();
    // What was re-read last step and has not changed since is still now.
    for (uint32_t id : moving_) {
        Proxy& p = proxies_[id];
        p.moving = false;
        // A changed proxy is left to the loop below, which would otherwise have to take it out of
        // the still set at once. One without a layer bit can touch nothing and stays out of both
        // sets until it is marked again.
        if (!p.serial || p.changed || !broad_[id].layerBit) continue;
        // At rest the way has no length: from becomes the centre, and the bounds shrink from the
        // swept ones to those of the shape, so the still set holds no stale trail.
        p.from = CenterOf(p.shape);
        broad_[id].bounds = BoundsOf(p.shape);
        broadPhase_.AddStill(id);
        p.still = true;
    }
    moving_.clear();
    for (uint32_t id : changed_) {
        Proxy& p = proxies_[id];
        if (!p.serial || !p.changed) continue;  // gone, or listed twice
        p.changed = false;
        if (p.still) broadPhase_.RemoveStill(id);
        p.still = false;
        Refresh(id);
        p.moving = true;
        moving_.push_back(id);
    }
    changed_.clear();
}

void PhysicsWorld::RecheckAll() {
    for (uint32_t id = 0; id < proxies_.size(); ++id) {
        const Proxy& p = proxies_[id];
        const Collider* c = p.serial && !p.changed ? p.collider.get() : nullptr;
        if (!c) continue;
        Bounds now = BoundsOf(c->WorldShape());
        Bounds last = BoundsOf(p.shape);
        if (now.min != last.min || now.max != last.max || p.owner->layer() != p.layer)
            MarkChanged(id, false);
    }
}

bool PhysicsWorld::ReadLayer(Proxy& p, BroadProxy& b) {
    int layer = p.owner->layer();
    if (!ValidLayer(layer)) {
        if (!p.warnedLayer)
            Log::Warning("Collider on '" + p.owner->name() + "' is on layer " +
                         std::to_string(layer) +
                         ", outside 0..31; it touches nothing until its layer is valid");
        p.warnedLayer = true;
        return false;
    }
    p.layer = layer;
    b.layerBit = 1u << layer;
    b.layerMask = layerMasks_[layer];
    return true;
}

// Reads layer and shape anew. The proxy counts as absent until both prove valid, so an early
// return leaves it without a layer bit and its next valid reading does not sweep from a stale
// place.
void PhysicsWorld::Refresh(uint32_t id) {
    Proxy& p = proxies_[id];
    BroadProxy& b = broad_[id];
    b.layerBit = b.layerMask = 0;
    bool wasPlaced = p.placed;
    bool jumped = p.jumped;
    p.placed = false;
    p.jumped = false;
    Collider* c = p.collider.get();
    if (!c || !ReadLayer(p, b)) return;
    // Has to be taken before the shape is overwritten, as it is the start of the sweep.
    Vec3 last = CenterOf(p.shape);
    p.shape = c->WorldShape();
    Bounds now = BoundsOf(p.shape);
    // Both are tested because a finite shape can still have infinite bounds: a centre at 3e38 plus
    // an extent of 3e38 overflows a float.
    if (!IsFinite(p.shape) || !IsFinite(now)) {
        if (!p.warnedShape)
            Log::Warning("Collider on '" + p.owner->name() +
                         "' has a position, rotation or size that is not a finite number; it "
                         "touches nothing until they are finite");
        p.warnedShape = true;
        b.layerBit = b.layerMask = 0;
        return;
    }
    p.placed = true;
    Vec3 centre = CenterOf(p.shape);
    bool sweeps = wasPlaced && !jumped && sweeping_;
    p.from = sweeps ? last : centre;
    // Everything the volume passed through, for the broad phase.
    Vec3 back = p.from - centre;
    // With half extent 1 and a move from x = 0 to 10, now spans 9 to 11 and back is -10, so the
    // result spans -1 to 11. Without a sweep back is zero and the bounds are just those of the
    // shape.
    b.bounds = {glm::min(now.min, now.min + back), glm::max(now.max, now.max + back)};
}

void PhysicsWorld::NarrowPhase() {
    touches_.clear();
    for (auto [a, b] : candidates_) {
        const Proxy& pa = proxies_[a];
        const Proxy& pb = proxies_[b];
        if (pa.owner == pb.owner) continue;
        bool now = Overlaps(pa.shape, pb.shape);
        // A newcomer was not there while the other moved: only where it is counts.
        std::optional<float> moment;
        if (!pa.fresh && !pb.fresh) moment = FirstTouch(pa.shape, pa.from, pb.shape, pb.from);
        // An overlap at the end counts even if the sweep gave no moment. It is then placed last in
        // the step, or first if a newcomer is involved.
        if (!moment && now) moment = pa.fresh || pb.fresh ? 0.0f : 1.0f;
        if (!moment) continue;
        // The lower serial goes first and the ids are swapped along with it, so a pair has one key
        // whichever way round the broad phase gave it.
        if (pa.serial < pb.serial)
            touches_.push_back({{{pa.serial, pb.serial}, a, b}, *moment, now});
        else
            touches_.push_back({{{pb.serial, pa.serial}, b, a}, *moment, now});
    }
    std::sort(touches_.begin(), touches_.end(),
              [](const Touch& x, const Touch& y) { return x.contact.key < y.contact.key; });
}

// False once either side has left: a free slot has serial 0, which no key contains, and a reused
// slot has a newer serial.
bool PhysicsWorld::Current(const Contact& c) const {
    const Proxy& a = proxies_[c.first];
    const Proxy& b = proxies_[c.second];
    return a.serial == c.key.first && b.serial == c.key.second;
}

void PhysicsWorld::UpdateContacts() {
    pending_.clear();
    next_.clear();
    // Pairs whose sides were both left alone keep their state; the others were judged anew.
    for (const Contact& c : contacts_)
        if (Current(c) && !proxies_[c.first].moving && !proxies_[c.second].moving)
            next_.push_back(c);
    auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
    for (const Touch& t : touches_) {
        // contacts_ is still the list of the last step here, sorted by key; a pair found in it is
        // already touching and is not reported again.
        if (!std::binary_search(contacts_.begin(), contacts_.end(), t.contact, byKey))
            pending_.push_back({proxies_[t.contact.first].collider,
                                proxies_[t.contact.second].collider, t.contact.key, t.moment});
        // A pair that only passed through each other is reported but not kept, so the next pass
        // reports it again. No pair enters next_ twice: those kept above have no moving side,
        // while a candidate has at least one.
        if (t.overlapsNow) next_.push_back(t.contact);
    }
    // Within one moment, by key: the order in which the colliders were enabled.
    std::sort(pending_.begin(), pending_.end(), [](const PendingEnter& x, const PendingEnter& y) {
        return x.moment < y.moment || (x.moment == y.moment && x.key < y.key);
    });
    // The binary search of the next step relies on this order.
    std::sort(next_.begin(), next_.end(), byKey);
    contacts_.swap(next_);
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
        // The first callback may have disabled or destroyed either side, so the pointers are not
        // reused. Passing false lets a side that was just handed to Destroy still count: a coin
        // that removes itself on touch does not keep the car from hearing of it.
        a = StillLive(enter.first, enter.key.first, false);
        b = StillLive(enter.second, enter.key.second, false);
        if (!a || !b) continue;
        b->gameObject()->SendTriggerEnter(*a);
    }
    pending_.clear();
}

}  // namespace engine
