#include "engine/render/fog_settings.h"

#include <utility>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"

namespace engine {
namespace {

constexpr std::pair<std::string_view, FogMode> kModes[] = {
    {"linear", FogMode::Linear},
    {"exponential", FogMode::Exponential},
    {"exponentialSquared", FogMode::ExponentialSquared},
};

}  // namespace

void FogSettings::Apply() {
    RenderSettings* settings = gameObject() ? scene().Get<RenderSettings>() : nullptr;
    if (!settings) {
        Log::Warning("FogSettings: the scene has no render settings; the fog is not set");
        return;
    }
    settings->fog = fog;
    settings->fogMode = fogMode;
    settings->fogDensity = fogDensity;
    settings->fogStartDistance = fogStartDistance;
    settings->fogEndDistance = fogEndDistance;
    settings->fogHeight = fogHeight;
    settings->fogHeightFalloff = fogHeightFalloff;
    settings->glowStrength = glowStrength;
}

void FogSettings::Load(const TemplateProps& props) {
    fog = props.Bool("fog", fog);
    fogMode = props.Enum("fogMode", fogMode, kModes);
    fogDensity = props.Float("fogDensity", fogDensity);
    fogStartDistance = props.Float("fogStartDistance", fogStartDistance);
    fogEndDistance = props.Float("fogEndDistance", fogEndDistance);
    fogHeight = props.Float("fogHeight", fogHeight);
    fogHeightFalloff = props.Float("fogHeightFalloff", fogHeightFalloff);
    glowStrength = props.Float("glowStrength", glowStrength);
}

}  // namespace engine
