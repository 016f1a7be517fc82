#pragma once
// Remembers the local poses along an object's parent chain and the inputs of
// its collider's shape, so that a collider whose object and parents have not
// moved skips recomputing its world shape. Transforms carry no change flag,
// and comparing a few numbers per level costs a fraction of composing the pose.

#include <vector>

#include "engine/math/math.h"

namespace engine {

class Transform;

class PoseCache {
  public:
    // True when the local poses along the chain (the world pose is made of
    // nothing else), `center` and `size` are what the last call saw. Records them.
    bool Unchanged(const Transform& transform, const Vec3& center, const Vec3& size);
    void Clear();

  private:
    struct Level {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        friend bool operator==(const Level&, const Level&) = default;
    };
    static Level Read(const Transform& t);
    bool Matches(const Transform& transform) const;
    void Record(const Transform& transform);

    std::vector<Level> chain_;  // the object first, then each parent
    Vec3 center_{0.0f};
    Vec3 size_{0.0f};
};

}  // namespace engine
