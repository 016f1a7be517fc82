/*
 * Copies a component's fog and glow fields into the scene's RenderSettings, and names those fields
 * for the visitor. Apply does the copying, on enabling or on a direct call.
 */
#include "engine/render/fog_settings.h"

#include <utility>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"

namespace engine {
namespace {

constexpr std::pair<std::string_view, FogMode> kModes[] = {
    {"linear", FogMode::Linear},
    {"exponential", FogMode::Exponential},
    {"exponentialSquared", FogMode::ExponentialSquared},
};

}  // namespace

void FogSettings::Apply() {
    // Without a game object the scene is not asked at all, and that case ends in the same warning
    // as a scene without settings.
    RenderSettings* settings = gameObject() ? scene().Get<RenderSettings>() : nullptr;
    if (!settings) {
        Log::Warning("FogSettings: the scene has no render settings; the fog is not set");
        return;
    }
    // These are copies: a field changed later reaches the settings at the next Apply.
    settings->fog = fog;
    settings->fogMode = fogMode;
    settings->fogDensity = fogDensity;
    settings->fogStartDistance = fogStartDistance;
    settings->fogEndDistance = fogEndDistance;
    settings->fogHeight = fogHeight;
    settings->fogHeightFalloff = fogHeightFalloff;
    settings->glowStrength = glowStrength;
}

void FogSettings::Describe(FieldVisitor& v) {
    v.Field("fog", fog);
    v.Enum("fogMode", fogMode, kModes);
    v.Field("fogDensity", fogDensity);
    v.Field("fogStartDistance", fogStartDistance);
    v.Field("fogEndDistance", fogEndDistance);
    v.Field("fogHeight", fogHeight);
    v.Field("fogHeightFalloff", fogHeightFalloff);
    v.Field("glowStrength", glowStrength);
}

}  // namespace engine
