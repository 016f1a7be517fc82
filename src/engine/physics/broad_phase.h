#pragma once
// Broad phase: finds the pairs of proxies whose bounds overlap, at a cost that
// follows what moves. Proxies that did not change since the last step are
// "still": they stay sorted along one axis (the one over which they spread the
// most: a road lies along z) from step to step, and only the moving proxies
// look them up. Pairs of still proxies are never looked at, since nothing
// about them changed. The moving ones are sorted and swept among themselves.
//
// Still proxies are kept in bands by their extent along the axis, so that one
// long volume does not widen the search window of every short one. A proxy
// that leaves the still set is found in its band by a binary search and left
// in place as a gap that no query reports; a band is compacted once half of it
// is gaps, so removing costs what is removed, not what stays.

#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/shapes.h"

namespace engine {

// What the broad phase reads of one proxy, indexed by its id.
struct BroadProxy {
    Bounds bounds;           // of a moving proxy: everything it swept this step
    uint32_t layerBit = 0;   // 1 << layer; 0 for a proxy left out of contacts
    uint32_t layerMask = 0;  // the layers it may touch
};

class BroadPhase {
  public:
    // Joins the still set at the next FindPairs with its bounds as they are then.
    void AddStill(uint32_t id);
    // Leaves the still set at the next FindPairs; the id must not be added
    // again before then.
    void RemoveStill(uint32_t id);

    // Every pair among `moving`, and between one of `moving` and a still proxy,
    // whose bounds overlap and whose layers may touch. `proxies` holds every id
    // that is still or moving.
    void FindPairs(std::span<const BroadProxy> proxies, std::span<const uint32_t> moving,
                   std::vector<std::pair<uint32_t, uint32_t>>& out);

    // Room for `proxies` ids, still or moving at once, in every list a step
    // uses, so that steps allocate nothing while no more than that take part.
    void Reserve(size_t proxies);

    size_t stillCount() const;
    int axis() const { return axis_; }
    // Interval comparisons made by the last FindPairs (the work the broad phase did).
    size_t comparisons() const { return comparisons_; }

  private:
    struct Entry {
        float min;
        float max;
        uint32_t id;
        uint32_t layerBit;
        uint32_t layerMask;
    };
    struct Band {
        int extentClass;
        float longest = 0.0f;        // the longest extent of its entries
        std::vector<Entry> entries;  // sorted by min on axis_; layerBit 0 marks a gap
        size_t gaps = 0;
    };
    // Where a still proxy's entry lies, to find it again when it leaves.
    struct Placement {
        int extentClass = 0;
        float min = 0.0f;
    };

    void ApplyChanges(std::span<const BroadProxy> proxies);
    bool ChooseAxis();
    void Rebuild(std::span<const BroadProxy> proxies);
    void Insert(const Entry& entry);
    void Remove(uint32_t id);
    void Cover(const Bounds& bounds);
    static Entry EntryOf(std::span<const BroadProxy> proxies, uint32_t id, int axis);
    static int WidestAxis(const Vec3& low, const Vec3& high, int current);
    void SweepMoving(std::span<const BroadProxy> proxies, std::span<const uint32_t> moving,
                     std::vector<std::pair<uint32_t, uint32_t>>& out);
    void QueryStill(std::span<const BroadProxy> proxies, const Entry& moving,
                    std::vector<std::pair<uint32_t, uint32_t>>& out);

    std::vector<Band> bands_;
    std::vector<uint32_t> added_;
    std::vector<uint32_t> removed_;
    std::vector<char> removedMark_;
    std::vector<Placement> placements_;  // by id, for the proxies in bands
    std::vector<size_t> oldSizes_;       // scratch of ApplyChanges
    std::vector<Entry> newcomers_;       // scratch of ApplyChanges
    std::vector<Entry> moving_;          // scratch of FindPairs
    std::vector<uint32_t> rebuilding_;   // scratch of Rebuild
    // Room a band is given when it is made. A band that empties is kept, with
    // its room, for the next proxy of its extent.
    size_t bandRoom_ = 0;
    // Bounds of everything that joined the still set since the last rebuild.
    Vec3 coverLow_{std::numeric_limits<float>::max()};
    Vec3 coverHigh_{std::numeric_limits<float>::lowest()};
    int axis_ = 2;
    size_t comparisons_ = 0;
};

}  // namespace engine
