#pragma once
// Trigger contacts between the colliders of the scene. Once per frame Step
// finds the pairs that started touching since the last step and tells both
// sides (OnTriggerEnter with the other collider). Pairs that stop overlapping
// are forgotten, so leaving and coming back reports again.
//
// Contacts do not depend on the frame rate: a collider that moved since the
// last step sweeps its volume along the straight way from its last pose
// (translation only; it keeps its new orientation and size), and a pair
// whose volumes touched at any moment of the way starts a contact unless it
// already overlapped at the last step. So a thin note that the car passes
// between two frames is met, and met once, however long the way. A move is
// not swept when it is a jump: a transform marked with MarkTeleported (or
// under one), a new size or centre, or a collider that only now joined (it
// meets what it overlaps where it is, not what others passed).
//
// Which layers touch is a symmetric 32 x 32 matrix, all on by default.
// Colliders on the same object never touch each other. The contacts of one
// step are dispatched in the order in which they happened along the way, so a
// note that the car reaches before the miss trigger does is taken, not missed;
// contacts of the same moment (those of a collider that did not sweep count
// as at the start) go by the order in which the colliders were enabled, the
// earlier one of each pair first. A contact whose side was switched off or
// destroyed by an earlier callback is dropped. A collider
// whose object was handed to Destroy() starts no new contact, although the
// object itself lives until the end of the frame; both sides still hear a
// contact that had begun.
//
// Cost follows what moves: a collider is re-read only when its transform (or
// a parent), its layer or its volume changed, and colliders that stay put
// cost nothing per step; only the changed ones look for partners (see
// BroadPhase).

#include <compare>
#include <cstdint>
#include <vector>

#include "engine/physics/broad_phase.h"
#include "engine/physics/collider.h"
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
        size_t newContacts = 0;  // contacts that started this step
        size_t changed = 0;      // colliders re-read this step
    };

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Layers outside 0..31 are refused with a warning.
    void SetLayerCollision(int a, int b, bool collide);
    // False for a layer outside 0..31.
    bool CanCollide(int a, int b) const;

    // For tests and benchmarks: off, every move is a jump, as in a world
    // that only compares poses from step to step.
    void SetSweeping(bool on) { sweeping_ = on; }

    void Step();
    // Room for `colliders` colliders at once in every list a step uses (and
    // as many contacts), so that steps allocate nothing while no more than
    // that take part. Lists still grow past it when they must.
    void Reserve(size_t colliders);

    // For benchmarks: at every step, compose every collider's world volume and
    // compare it with the last one, as the world did before change marks.
    void SetRecheckAll(bool on) { recheckAll_ = on; }

    size_t colliderCount() const { return liveCount_; }
    const Stats& lastStep() const { return stats_; }

  private:
    friend class Collider;

    struct Proxy {
        Ref<Collider> collider;
        uint64_t serial = 0;  // 0 for a free slot
        const GameObject* owner = nullptr;
        int layer = 0;  // as last read
        Shape shape;
        Vec3 from{0.0f};       // its centre when the step's motion began
        bool placed = false;   // took part at its last reading, so it can sweep from there
        bool changed = false;  // listed in changed_
        bool jumped = false;   // the change is no motion
        bool fresh = true;     // registered since the last step
        bool still = false;    // in the broad phase's still set
        bool moving = false;   // re-read at the last step (listed in moving_)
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
    struct Touch {
        Contact contact;
        float moment;  // of the step, 0 to 1
        bool overlapsNow;
    };
    struct PendingEnter {
        Ref<Collider> first;
        Ref<Collider> second;
        ContactKey key;
        float moment;
    };

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void MarkChanged(uint32_t id, bool jumped);

    void TakeChanges();
    void RecheckAll();
    void Refresh(uint32_t id);
    bool ReadLayer(Proxy& p, BroadProxy& b);
    void NarrowPhase();
    void UpdateContacts();
    void Dispatch();
    bool Current(const Contact& c) const;
    static Collider* StillLive(const Ref<Collider>& ref, uint64_t serial, bool newContact);

    uint32_t layerMasks_[kLayerCount];
    std::vector<Proxy> proxies_;
    std::vector<BroadProxy> broad_;  // parallel to proxies_
    std::vector<uint32_t> freeSlots_;
    // Freed since the last broad phase: reused only after it has dropped them.
    std::vector<uint32_t> releasedSlots_;
    BroadPhase broadPhase_;
    std::vector<uint32_t> changed_;  // told of a change since the last step
    std::vector<uint32_t> moving_;   // re-read at this step
    std::vector<std::pair<uint32_t, uint32_t>> candidates_;
    std::vector<Touch> touches_;     // pairs with a changed side that touched this step
    std::vector<Contact> contacts_;  // pairs overlapping after the step, sorted by key
    std::vector<Contact> next_;      // scratch
    std::vector<PendingEnter> pending_;
    bool sweeping_ = true;
    bool recheckAll_ = false;
    uint64_t nextSerial_ = 1;
    size_t liveCount_ = 0;
    bool stepping_ = false;
    Stats stats_;
};

}  // namespace engine
