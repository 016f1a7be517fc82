#include "engine/render/trail_renderer.h"

#include <glm/geometric.hpp>

#include "engine/render/render_json.h"
#include "engine/scene/game_object.h"

namespace engine {

void TrailRenderer::LateUpdate(float dt) {
    for (TrailPoint& point : points_) point.age += dt;
    std::erase_if(points_, [this](const TrailPoint& p) { return p.age > time; });
    if (!emitting) return;
    const Vec3 position = transform().position();
    if (points_.empty() || glm::distance(points_.back().position, position) >= minVertexDistance)
        points_.push_back({position, 0.0f});
}

void TrailRenderer::LoadJson(const Json& props, const TextureLoader& textures) {
    Renderer::LoadJson(props, textures);
    const std::string_view what = typeName();
    time = renderjson::Float(props, "time", time, what);
    minVertexDistance = renderjson::Float(props, "minVertexDistance", minVertexDistance, what);
    emitting = renderjson::Bool(props, "emitting", emitting, what);
    widthMultiplier = renderjson::Float(props, "widthMultiplier", widthMultiplier, what);
    if (const Json* curve = renderjson::Member(props, "widthCurve"))
        widthCurve = AnimationCurve::FromJson(*curve, widthCurve, what);
    if (const Json* gradient = renderjson::Member(props, "colorGradient"))
        colorGradient = Gradient::FromJson(*gradient, colorGradient, what);
}

}  // namespace engine
