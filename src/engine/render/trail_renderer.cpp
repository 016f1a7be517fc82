/*
 * Keeps a list of ageing world positions behind an object and reads the trail's settings from
 * JSON.
 */
#include "engine/render/trail_renderer.h"

#include <glm/geometric.hpp>

#include "engine/json/fields.h"
#include "engine/scene/game_object.h"

namespace engine {

void TrailRenderer::LateUpdate(float dt) {
    // Ageing comes before recording, so a point added in this call starts at age 0 and is first
    // aged in the next one.
    for (TrailPoint& point : points_) point.age += dt;
    std::erase_if(points_, [this](const TrailPoint& p) { return p.age > time; });
    if (!emitting) return;
    const Vec3 position = transform().position();
    // The empty check must come first, as back() needs an element. Once a resting object's points
    // have all expired, one new point is recorded on the spot.
    if (points_.empty() || glm::distance(points_.back().position, position) >= minVertexDistance)
        points_.push_back({position, 0.0f});
}

void TrailRenderer::LoadJson(const Json& props, const TextureLoader& textures) {
    Renderer::LoadJson(props, textures);
    const std::string_view what = typeName();
    const Fields fields(props, std::string(what));
    time = fields.Float("time", time);
    minVertexDistance = fields.Float("minVertexDistance", minVertexDistance);
    emitting = fields.Bool("emitting", emitting);
    widthMultiplier = fields.Float("widthMultiplier", widthMultiplier);
    if (const Json* curve = fields.Find("widthCurve"))
        widthCurve = AnimationCurve::FromJson(*curve, widthCurve, what);
    if (const Json* gradient = fields.Find("colorGradient"))
        colorGradient = Gradient::FromJson(*gradient, colorGradient, what);
}

}  // namespace engine
