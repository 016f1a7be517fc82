/*
 * Walks a transform's parent chain and compares it with the copy kept from the last mismatch,
 * replacing that copy whenever anything differs.
 */
#include "engine/physics/pose_cache.h"

#include "engine/scene/transform.h"

namespace engine {

PoseCache::Level PoseCache::Read(const Transform& t) {
    return {t.localPosition(), t.localRotation(), t.localScale()};
}

bool PoseCache::Unchanged(const Transform& transform, const Vec3& center, const Vec3& size) {
    // A NaN never equals itself, so a broken pose is always recomputed.
    if (!chain_.empty() && center == center_ && size == size_ && Matches(transform)) return true;
    Record(transform);
    center_ = center;
    size_ = size;
    return false;
}

// An empty chain makes the next Unchanged return false, even for identical inputs.
void PoseCache::Clear() {
    chain_.clear();
}

bool PoseCache::Matches(const Transform& transform) const {
    size_t level = 0;
    for (const Transform* t = &transform; t; t = t->parent(), ++level)
        if (level >= chain_.size() || !(chain_[level] == Read(*t))) return false;
    // Catches a chain that became shorter: with two levels recorded and one left, the loop ends at
    // level 1 without a mismatch.
    return level == chain_.size();
}

void PoseCache::Record(const Transform& transform) {
    chain_.clear();
    for (const Transform* t = &transform; t; t = t->parent()) chain_.push_back(Read(*t));
}

}  // namespace engine
