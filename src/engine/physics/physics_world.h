#pragma once
// Trigger contacts between the colliders of the scene. Once per frame Step
// finds the pairs that started overlapping since the last step and tells
// both sides (OnTriggerEnter with the other collider). Pairs that stop
// overlapping are forgotten, so leaving and coming back reports again.
//
// Which layers touch is a symmetric 32 x 32 matrix, all on by default.
// Colliders on the same object never touch each other. Contacts are
// dispatched in a fixed order: by the order in which the colliders were
// enabled, the earlier one of each pair first. A contact whose side was
// switched off or destroyed by an earlier callback is dropped. A collider
// whose object was handed to Destroy() starts no new contact, although the
// object itself lives until the end of the frame; both sides still hear a
// contact that had begun.
//
// Broad phase: sweep and prune on the axis of widest spread, because a road
// lies along one axis in an order that barely changes between frames.

#include <compare>
#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/pose_cache.h"
#include "engine/physics/sweep_and_prune.h"
#include "engine/scene/object.h"

namespace engine {

class PhysicsWorld {
  public:
    static constexpr int kLayerCount = 32;

    // What the last Step did (for tests and diagnostics).
    struct Stats {
        size_t colliders = 0;
        size_t broadPhaseComparisons = 0;
        size_t contacts = 0;     // pairs overlapping now
        size_t newContacts = 0;  // of those, the ones that started this step
    };

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Layers outside 0..31 are refused with a warning.
    void SetLayerCollision(int a, int b, bool collide);
    // False for a layer outside 0..31.
    bool CanCollide(int a, int b) const;

    void Step();

    size_t colliderCount() const { return liveCount_; }
    const Stats& lastStep() const { return stats_; }

  private:
    friend class Collider;

    struct Proxy {
        Ref<Collider> collider;
        uint64_t serial = 0;  // 0 for a free slot
        Shape shape;
        PoseCache pose;
        bool finite = true;
        const GameObject* owner = nullptr;  // valid during a step only
        bool warnedLayer = false;
        bool warnedShape = false;
    };
    struct ContactKey {
        uint64_t first;  // serials, lower first
        uint64_t second;
        friend auto operator<=>(const ContactKey&, const ContactKey&) = default;
    };
    struct Contact {
        ContactKey key;
        uint32_t first;  // proxy ids, in key order
        uint32_t second;
    };
    struct PendingEnter {
        Ref<Collider> first;
        Ref<Collider> second;
        ContactKey key;
    };

    void Register(Collider& collider);
    void Unregister(Collider& collider);

    void RefreshProxies();
    void RefreshProxy(uint32_t id);
    void NarrowPhase();
    void CollectNewContacts();
    void Dispatch();
    static Collider* StillLive(const Ref<Collider>& ref, uint64_t serial, bool newContact);

    uint32_t layerMasks_[kLayerCount];
    std::vector<Proxy> proxies_;
    std::vector<BroadProxy> broad_;  // parallel to proxies_
    std::vector<uint32_t> freeSlots_;
    // Freed since the last broad phase: reused only after it has dropped them.
    std::vector<uint32_t> releasedSlots_;
    SweepAndPrune sweep_;
    std::vector<std::pair<uint32_t, uint32_t>> candidates_;
    std::vector<Contact> contacts_;     // this step, sorted by key
    std::vector<ContactKey> previous_;  // last step, sorted
    std::vector<PendingEnter> pending_;
    uint64_t nextSerial_ = 1;
    size_t liveCount_ = 0;
    bool stepping_ = false;
    Stats stats_;
};

}  // namespace engine
