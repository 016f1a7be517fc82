/*
 * Derives the ambient light from the skybox material's average texture colour and tint, leaving it
 * alone when the sky offers neither.
 */
#include "engine/render/render_settings.h"

#include <optional>

namespace engine {
namespace {

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// What the sky contributes, or nothing when it says nothing about its colour.
std::optional<Color> SkyColor(const Material& sky) {
    std::optional<Color> color;
    if (auto texture = sky.mainTexture()) color = AverageColor(*texture);
    // Only the first tint found applies, "_Tint" before kColor. An average of 0.5 grey with tint
    // (0.4, 0.6, 1) gives (0.2, 0.3, 0.5); without an average the tint multiplies white.
    for (std::string_view tint : {std::string_view("_Tint"), Material::kColor}) {
        if (sky.HasColor(tint)) {
            color = Multiply(color.value_or(Color::White()), sky.GetColor(tint));
            break;
        }
    }
    return color;
}

}  // namespace

void RenderSettings::RefreshAmbient() {
    // Counted before the early return, so a call without a sky counts too.
    ++ambientRefreshCount_;
    if (!skybox) return;
    if (auto color = SkyColor(*skybox)) ambientLight = {color->r, color->g, color->b, 1.0f};
}

}  // namespace engine
