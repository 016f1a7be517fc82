/*
 * Records the path of a moving object as points that age and expire. LateUpdate ages and drops old
 * points before it may append one, so the list stays oldest first and a new point starts at age 0.
 */
#include "engine/render/trail_renderer.h"

#include <glm/geometric.hpp>

#include "engine/json/fields.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"

namespace engine {

void TrailRenderer::LateUpdate(float dt) {
    for (TrailPoint& point : points_) point.age += dt;
    std::erase_if(points_, [this](const TrailPoint& p) { return p.age > time; });
    if (!emitting) return;
    const Vec3 position = transform().position();
    // Measured from the last recorded point, not the last frame: at 0.1, straight steps of 0.06
    // record on every second frame.
    if (points_.empty() || glm::distance(points_.back().position, position) >= minVertexDistance)
        points_.push_back({position, 0.0f});
}

void TrailRenderer::DescribeWith(FieldVisitor& v, const TextureLoader& textures) {
    Renderer::DescribeWith(v, textures);
    v.Field("time", time);
    v.Field("minVertexDistance", minVertexDistance);
    v.Field("emitting", emitting);
    v.Field("widthMultiplier", widthMultiplier);
    v.Nested("widthCurve", [this](const Json& curve, const Fields&) {
        widthCurve = AnimationCurve::FromJson(curve, widthCurve, typeName());
    });
    v.Nested("colorGradient", [this](const Json& gradient, const Fields&) {
        colorGradient = Gradient::FromJson(gradient, colorGradient, typeName());
    });
}

}  // namespace engine
