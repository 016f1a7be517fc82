#include "engine/physics/sweep_and_prune.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// Another axis takes over only once it spreads clearly wider, so that a
// nearly square layout does not flip between axes (and full sorts) every frame.
constexpr float kAxisSwitchRatio = 1.5f;

}  // namespace

void SweepAndPrune::Add(uint32_t id) {
    added_.push_back(id);
}

void SweepAndPrune::Remove(uint32_t id) {
    removed_.push_back(id);
}

void SweepAndPrune::FindPairs(std::span<const BroadProxy> proxies,
                              std::vector<std::pair<uint32_t, uint32_t>>& out) {
    out.clear();
    ApplyRemovals();
    // Many newcomers at once (a road being built) are cheaper to sort from scratch.
    bool many = added_.size() > 64 && added_.size() * 4 > entries_.size();
    for (uint32_t id : added_) entries_.push_back({0.0f, 0.0f, id, 0, 0});
    added_.clear();
    bool axisChanged = ChooseAxis(proxies);
    Refresh(proxies);
    Sort(axisChanged || many);
    Sweep(proxies, out);
}

void SweepAndPrune::ApplyRemovals() {
    if (removed_.empty()) return;
    uint32_t highest = *std::max_element(removed_.begin(), removed_.end());
    removedMark_.assign(static_cast<size_t>(highest) + 1, 0);
    for (uint32_t id : removed_) removedMark_[id] = 1;
    auto gone = [&](uint32_t id) { return id <= highest && removedMark_[id]; };
    // Stable, so the order that is left stays sorted.
    std::erase_if(entries_, [&](const Entry& e) { return gone(e.id); });
    std::erase_if(added_, gone);
    removed_.clear();
}

bool SweepAndPrune::ChooseAxis(std::span<const BroadProxy> proxies) {
    if (entries_.empty()) return false;
    Vec3 low(std::numeric_limits<float>::max());
    Vec3 high(std::numeric_limits<float>::lowest());
    for (const Entry& e : entries_) {
        const Bounds& b = proxies[e.id].bounds;
        if (!proxies[e.id].layerBit) continue;  // left out: its bounds may be anything
        low = glm::min(low, b.min);
        high = glm::max(high, b.max);
    }
    Vec3 spread = high - low;
    int widest = axis_;
    for (int a = 0; a < 3; ++a)
        if (spread[a] > spread[widest]) widest = a;
    if (widest == axis_ || !(spread[widest] > spread[axis_] * kAxisSwitchRatio)) return false;
    axis_ = widest;
    return true;
}

void SweepAndPrune::Refresh(std::span<const BroadProxy> proxies) {
    for (Entry& e : entries_) {
        const BroadProxy& p = proxies[e.id];
        e.layerBit = p.layerBit;
        e.layerMask = p.layerMask;
        if (p.layerBit) {
            e.min = p.bounds.min[axis_];
            e.max = p.bounds.max[axis_];
        } else {
            // Parked past every real interval: its bounds may not even be numbers.
            e.min = e.max = std::numeric_limits<float>::max();
        }
    }
}

void SweepAndPrune::Sort(bool full) {
    // Ties broken by id give one total order, so the full sort and the
    // incremental one agree and a run is reproducible.
    auto before = [](const Entry& a, const Entry& b) {
        return a.min < b.min || (a.min == b.min && a.id < b.id);
    };
    if (!full) {
        // Insertion sort: linear on an order that barely changed. A budget caps
        // the worst case (everything moved at once); past it, sort from scratch.
        size_t budget = entries_.size() * 8 + 256;
        size_t moves = 0;
        for (size_t i = 1; i < entries_.size() && moves <= budget; ++i) {
            Entry e = entries_[i];
            size_t j = i;
            for (; j > 0 && before(e, entries_[j - 1]); --j) entries_[j] = entries_[j - 1];
            entries_[j] = e;
            moves += i - j;
        }
        if (moves <= budget) return;
    }
    std::sort(entries_.begin(), entries_.end(), before);
}

void SweepAndPrune::Sweep(std::span<const BroadProxy> proxies,
                          std::vector<std::pair<uint32_t, uint32_t>>& out) {
    comparisons_ = 0;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry& a = entries_[i];
        if (!a.layerBit) continue;
        for (size_t j = i + 1; j < n && entries_[j].min <= a.max; ++j) {
            const Entry& b = entries_[j];
            ++comparisons_;
            if (!(a.layerMask & b.layerBit) || !(b.layerMask & a.layerBit)) continue;
            if (proxies[a.id].bounds.Overlaps(proxies[b.id].bounds)) out.emplace_back(a.id, b.id);
        }
    }
}

}  // namespace engine
