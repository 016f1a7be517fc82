#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Another axis takes over only once it spreads clearly wider, so that a
// nearly square layout does not flip between axes (and full sorts).
constexpr float kAxisSwitchRatio = 1.5f;

// Ties broken by id give one total order, so a run is reproducible.
template <class E>
bool Before(const E& a, const E& b) {
    // No min may be NaN, since std::sort and std::inplace_merge need a strict weak ordering.
    return a.min < b.min || (a.min == b.min && a.id < b.id);
}

// Extents within a power of two share a band.
int ExtentClass(float extent) {
    // frexp gives the exponent of a mantissa in [0.5, 1), so extents from 2 up to but not
    // including 4 yield 2. Zero extents get a class of their own, as frexp would give them 0, the
    // class of 0.5 to 1.
    int exponent = 0;
    std::frexp(extent, &exponent);
    return extent > 0.0f ? exponent : std::numeric_limits<int>::min();
}

// Both sides must accept each other; a proxy whose layerBit is 0 meets nothing, whatever its mask.
bool LayersMeet(uint32_t bitA, uint32_t maskA, uint32_t bitB, uint32_t maskB) {
    return (maskA & bitB) && (maskB & bitA);
}

// Merges the sorted tail of `entries` from `oldSize` on into the sorted part
// before it, like std::inplace_merge (stable) but through a kept scratch list
// of the tail, so a merge allocates nothing once the scratch has grown.
template <class E>
void MergeFromTheBack(std::vector<E>& entries, size_t oldSize, std::vector<E>& scratch) {
    scratch.assign(entries.begin() + static_cast<ptrdiff_t>(oldSize), entries.end());
    size_t kept = oldSize;
    size_t added = scratch.size();
    size_t out = entries.size();
    while (added > 0) {
        if (kept > 0 && Before(scratch[added - 1], entries[kept - 1]))
            entries[--out] = entries[--kept];
        else
            entries[--out] = scratch[--added];
    }
}

}  // namespace

void BroadPhase::AddStill(uint32_t id) {
    added_.push_back(id);
}

// The removal also strikes the id from added_, which is why adding it again before the next
// FindPairs would be lost.
void BroadPhase::RemoveStill(uint32_t id) {
    removed_.push_back(id);
}

void BroadPhase::Reserve(size_t proxies) {
    added_.reserve(proxies);
    removed_.reserve(proxies);
    removedMark_.reserve(proxies);
    placements_.reserve(proxies);
    newcomers_.reserve(proxies);
    moving_.reserve(proxies);
    rebuilding_.reserve(proxies);
    // A band compacts once half of it is gaps, so it holds up to twice its proxies.
    bandRoom_ = 2 * proxies;
    for (Band& band : bands_) band.entries.reserve(bandRoom_);
}

size_t BroadPhase::stillCount() const {
    size_t count = added_.size();
    for (const Band& band : bands_) count += band.entries.size() - band.gaps;
    return count;
}

void BroadPhase::FindPairs(std::span<const BroadProxy> proxies, std::span<const uint32_t> moving,
                           std::vector<std::pair<uint32_t, uint32_t>>& out) {
    out.clear();
    comparisons_ = 0;
    // Must come before the lookups: a proxy that has just begun to move would otherwise still have
    // its old entry in a band and could be paired with itself.
    ApplyChanges(proxies);
    SweepMoving(proxies, moving, out);
    if (bands_.empty()) return;
    for (uint32_t id : moving)
        if (proxies[id].layerBit) QueryStill(proxies, EntryOf(proxies, id, axis_), out);
}

BroadPhase::Entry BroadPhase::EntryOf(std::span<const BroadProxy> proxies, uint32_t id, int axis) {
    const BroadProxy& p = proxies[id];
    return {p.bounds.min[axis], p.bounds.max[axis], id, p.layerBit, p.layerMask};
}

// Ties keep the current axis. With nothing covered, all three spreads are equally negative, so the
// current axis is kept then too.
int BroadPhase::WidestAxis(const Vec3& low, const Vec3& high, int current) {
    Vec3 spread = high - low;
    int widest = current;
    for (int a = 0; a < 3; ++a)
        if (spread[a] > spread[widest]) widest = a;
    return widest;
}

void BroadPhase::ApplyChanges(std::span<const BroadProxy> proxies) {
    if (added_.empty() && removed_.empty()) return;
    if (!removed_.empty()) {
        uint32_t highest = *std::max_element(removed_.begin(), removed_.end());
        removedMark_.assign(static_cast<size_t>(highest) + 1, 0);
        for (uint32_t id : removed_) removedMark_[id] = 1;
        auto gone = [&](uint32_t id) { return id <= highest && removedMark_[id]; };
        // Those still waiting to join never reached a band.
        auto waiting = std::remove_if(added_.begin(), added_.end(), gone);
        for (auto it = waiting; it != added_.end(); ++it) removedMark_[*it] = 0;
        added_.erase(waiting, added_.end());
        for (uint32_t id : removed_)
            if (removedMark_[id]) Remove(id);
        removed_.clear();
    }
    if (added_.empty()) return;
    for (uint32_t id : added_) Cover(proxies[id].bounds);
    if (ChooseAxis()) {
        Rebuild(proxies);
        return;
    }
    oldSizes_.clear();
    for (const Band& band : bands_) oldSizes_.push_back(band.entries.size());
    for (uint32_t id : added_) Insert(EntryOf(proxies, id, axis_));
    added_.clear();
    // Sort the newcomers of each band and merge them in: linear in the band.
    for (size_t i = 0; i < bands_.size(); ++i) {
        auto& entries = bands_[i].entries;
        auto middle =
            entries.begin() + static_cast<ptrdiff_t>(i < oldSizes_.size() ? oldSizes_[i] : 0);
        if (middle == entries.end()) continue;
        std::sort(middle, entries.end(), Before<Entry>);
        MergeFromTheBack(entries, static_cast<size_t>(middle - entries.begin()), newcomers_);
    }
}

void BroadPhase::Insert(const Entry& entry) {
    int extentClass = ExtentClass(entry.max - entry.min);
    auto band = std::find_if(bands_.begin(), bands_.end(),
                             [&](const Band& b) { return b.extentClass == extentClass; });
    if (band == bands_.end()) {
        bands_.push_back({extentClass, 0.0f, {}, 0});
        band = bands_.end() - 1;
        band->entries.reserve(bandRoom_);
    }
    band->longest = std::max(band->longest, entry.max - entry.min);
    band->entries.push_back(entry);
    if (placements_.size() <= entry.id) placements_.resize(static_cast<size_t>(entry.id) + 1);
    placements_[entry.id] = {extentClass, entry.min};
}

void BroadPhase::Remove(uint32_t id) {
    removedMark_[id] = 0;  // listed twice: once is enough
    const Placement& at = placements_[id];
    auto band = std::find_if(bands_.begin(), bands_.end(),
                             [&](const Band& b) { return b.extentClass == at.extentClass; });
    if (band == bands_.end()) return;
    Entry key{at.min, 0.0f, id, 0, 0};
    auto it = std::lower_bound(band->entries.begin(), band->entries.end(), key, Before<Entry>);
    // A gap left by an earlier holder of the same id may sort first.
    while (it != band->entries.end() && it->id == id && it->min == at.min && !it->layerBit) ++it;
    if (it == band->entries.end() || it->id != id || !it->layerBit) return;
    it->layerBit = 0;
    it->layerMask = 0;
    if (++band->gaps * 2 < band->entries.size()) return;
    std::erase_if(band->entries, [](const Entry& e) { return e.layerBit == 0; });
    band->gaps = 0;
    if (band->entries.empty()) band->longest = 0.0f;
}

void BroadPhase::Cover(const Bounds& bounds) {
    coverLow_ = glm::min(coverLow_, bounds.min);
    coverHigh_ = glm::max(coverHigh_, bounds.max);
}

bool BroadPhase::ChooseAxis() {
    // What joined since the last rebuild: the spread of the set as it grew, so
    // that a frame's few changes do not walk every still proxy.
    Vec3 spread = coverHigh_ - coverLow_;
    int widest = WidestAxis(coverLow_, coverHigh_, axis_);
    if (widest == axis_ || !(spread[widest] > spread[axis_] * kAxisSwitchRatio)) return false;
    axis_ = widest;
    return true;
}

void BroadPhase::Rebuild(std::span<const BroadProxy> proxies) {
    rebuilding_.assign(added_.begin(), added_.end());
    added_.clear();
    for (Band& band : bands_) {
        for (const Entry& e : band.entries)
            if (e.layerBit) rebuilding_.push_back(e.id);
        // Kept, with their room.
        band.entries.clear();
        band.longest = 0.0f;
        band.gaps = 0;
    }
    coverLow_ = Vec3(std::numeric_limits<float>::max());
    coverHigh_ = Vec3(std::numeric_limits<float>::lowest());
    for (uint32_t id : rebuilding_) {
        Cover(proxies[id].bounds);
        Insert(EntryOf(proxies, id, axis_));
    }
    for (Band& band : bands_) std::sort(band.entries.begin(), band.entries.end(), Before<Entry>);
}

void BroadPhase::SweepMoving(std::span<const BroadProxy> proxies, std::span<const uint32_t> moving,
                             std::vector<std::pair<uint32_t, uint32_t>>& out) {
    // Sorted afresh each step, along the axis over which the moving ones spread most.
    Vec3 low(std::numeric_limits<float>::max());
    Vec3 high(std::numeric_limits<float>::lowest());
    for (uint32_t id : moving) {
        if (!proxies[id].layerBit) continue;
        low = glm::min(low, proxies[id].bounds.min);
        high = glm::max(high, proxies[id].bounds.max);
    }
    // This axis serves only this sweep; axis_ stays as it is, since the still bands are sorted
    // along it.
    int axis = WidestAxis(low, high, axis_);
    moving_.clear();
    for (uint32_t id : moving)
        if (proxies[id].layerBit) moving_.push_back(EntryOf(proxies, id, axis));
    std::sort(moving_.begin(), moving_.end(), Before<Entry>);
    const size_t n = moving_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry& a = moving_[i];
        // Sorted by min, so the first interval starting past a.max ends the search. With [0,2],
        // [1,5] and [3,4], the first is compared with the second and stops at the third. Starting
        // j after i reports each pair once.
        for (size_t j = i + 1; j < n && moving_[j].min <= a.max; ++j) {
            const Entry& b = moving_[j];
            ++comparisons_;
            if (!LayersMeet(a.layerBit, a.layerMask, b.layerBit, b.layerMask)) continue;
            if (proxies[a.id].bounds.Overlaps(proxies[b.id].bounds)) out.emplace_back(a.id, b.id);
        }
    }
}

void BroadPhase::QueryStill(std::span<const BroadProxy> proxies, const Entry& m,
                            std::vector<std::pair<uint32_t, uint32_t>>& out) {
    const Bounds& bounds = proxies[m.id].bounds;
    for (const Band& band : bands_) {
        // A still entry that reaches m starts at most `longest` before it.
        Entry from{m.min - band.longest, 0.0f, 0, 0, 0};
        // For m spanning 10 to 12 and a longest extent of 4, the scan starts at min 6 and ends
        // once min passes 12. An entry [7,9] lies in that window but is dropped because it ends
        // before 10.
        auto it = std::lower_bound(band.entries.begin(), band.entries.end(), from,
                                   [](const Entry& a, const Entry& b) { return a.min < b.min; });
        for (; it != band.entries.end() && it->min <= m.max; ++it) {
            ++comparisons_;
            if (it->max < m.min) continue;
            if (!LayersMeet(m.layerBit, m.layerMask, it->layerBit, it->layerMask)) continue;
            if (bounds.Overlaps(proxies[it->id].bounds)) out.emplace_back(m.id, it->id);
        }
    }
}

}  // namespace engine
