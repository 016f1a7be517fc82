#pragma once
// Broad phase: sweep and prune along one axis, the one over which the
// proxies spread the most. A road lies along z with its pieces in order, and
// that order hardly changes from frame to frame, so an insertion sort keeps
// the axis sorted in near-linear time and the sweep compares only proxies
// whose intervals on that axis overlap, never every pair.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/shapes.h"

namespace engine {

// What the broad phase reads of one proxy, indexed by its id.
struct BroadProxy {
    Bounds bounds;
    uint32_t layerBit = 0;   // 1 << layer; 0 for a proxy left out of contacts
    uint32_t layerMask = 0;  // the layers it may touch
};

class SweepAndPrune {
  public:
    // Joins at the next FindPairs.
    void Add(uint32_t id);
    // Leaves at the next FindPairs; the id must not be added again before then.
    void Remove(uint32_t id);

    // Every pair whose bounds overlap and whose layers may touch, lower sorted
    // position first. `proxies` holds every id that was added and not removed.
    void FindPairs(std::span<const BroadProxy> proxies,
                   std::vector<std::pair<uint32_t, uint32_t>>& out);

    size_t size() const { return entries_.size() + added_.size(); }
    int axis() const { return axis_; }
    // Interval comparisons made by the last sweep (the work the broad phase did).
    size_t comparisons() const { return comparisons_; }

  private:
    struct Entry {
        float min;
        float max;
        uint32_t id;
        uint32_t layerBit;
        uint32_t layerMask;
    };

    void ApplyRemovals();
    void Refresh(std::span<const BroadProxy> proxies);
    bool ChooseAxis(std::span<const BroadProxy> proxies);
    void Sort(bool full);
    void Sweep(std::span<const BroadProxy> proxies,
               std::vector<std::pair<uint32_t, uint32_t>>& out);

    std::vector<Entry> entries_;  // sorted by min on axis_ after each FindPairs
    std::vector<uint32_t> added_;
    std::vector<uint32_t> removed_;
    std::vector<char> removedMark_;
    int axis_ = 2;
    size_t comparisons_ = 0;
};

}  // namespace engine
