#pragma once
// A ribbon left behind a moving object: each frame it records the object's
// world position (once it has moved `minVertexDistance` from the last point)
// and ages the points; a point older than `time` drops. A point's place along
// the trail is age / time, 0 at the head and 1 at the tail: the width curve
// and the colour gradient are read there.

#include <vector>

#include "engine/render/animation_curve.h"
#include "engine/render/gradient.h"
#include "engine/render/renderer.h"

namespace engine {

struct TrailPoint {
    Vec3 position{0.0f};  // in the world
    float age = 0.0f;     // seconds since it was recorded
};

class TrailRenderer : public ComponentOf<TrailRenderer, Renderer> {
  public:
    float time = 5.0f;  // seconds a point lives
    float minVertexDistance = 0.1f;
    bool emitting = true;  // false: no new points, the old ones still age out
    float widthMultiplier = 1.0f;
    AnimationCurve widthCurve = AnimationCurve::Constant(1.0f);
    Gradient colorGradient;

    // Oldest first.
    const std::vector<TrailPoint>& points() const { return points_; }
    void Clear() { points_.clear(); }

    float WidthAt(float place) const { return widthCurve.Evaluate(place) * widthMultiplier; }
    Color ColorAt(float place) const { return colorGradient.Evaluate(place); }

  protected:
    // Adds "time", "minVertexDistance", "emitting", "widthMultiplier",
    // "widthCurve" (see AnimationCurve::FromJson), "colorGradient" (see Gradient::FromJson).
    void DescribeWith(FieldVisitor& v, const TextureLoader& textures) override;
    std::string_view typeName() const override { return "TrailRenderer"; }
    // After Update and the tweens, so the point is where the object ends the frame.
    void LateUpdate(float dt) override;

  private:
    std::vector<TrailPoint> points_;
};

}  // namespace engine
