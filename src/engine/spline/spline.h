#pragma once
// A smooth path through control points (centripetal Catmull-Rom, which
// neither overshoots into loops nor cusps at uneven spacing), open or closed,
// queried by distance along it: an arc-length table maps a distance to the
// curve, so equal steps of distance are equal steps along the road.
//
// Distances beyond the ends clamp on an open spline and wrap on a closed one.
// Consecutive points that coincide (and, when closed, a last point that
// repeats the first) are merged; points that are not finite are refused.

#include <vector>

#include "engine/math/math.h"

namespace engine {

class Spline {
  public:
    Spline() = default;
    explicit Spline(std::vector<Vec3> points, bool closed = false);

    void SetPoints(std::vector<Vec3> points);
    // Appending to an open spline redoes only its last segments.
    void AddPoint(const Vec3& point);
    void SetClosed(bool closed);

    const std::vector<Vec3>& points() const { return points_; }
    bool closed() const { return closed_; }
    float length() const { return table_.empty() ? 0.0f : table_.back(); }

    // With no point at all the spline is the origin; with one, that point.
    Vec3 PositionAt(float distance) const;
    // Unit direction of travel (+z while there is no segment).
    Vec3 TangentAt(float distance) const;
    // Looks along the tangent with y up.
    Quat RotationAt(float distance) const;

  private:
    struct Location {
        size_t segment;
        float t;  // 0..1 within the segment
    };

    size_t segmentCount() const;
    // Control point by index, wrapping when closed and mirrored past the ends when open.
    Vec3 Point(long index) const;
    void Evaluate(size_t segment, float t, Vec3* position, Vec3* derivative) const;
    void RebuildFrom(size_t segment);
    float Normalize(float distance) const;
    Location Locate(float distance) const;
    bool Accept(const Vec3& point) const;

    std::vector<Vec3> points_;
    bool closed_ = false;
    // Distance from the start at every sample: kSamples per segment, plus the end.
    std::vector<float> table_;
};

}  // namespace engine
