#include "engine/render/render_settings.h"

#include <optional>

namespace engine {
namespace {

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// What the sky contributes, or nothing when it says nothing about its colour.
std::optional<Color> RenderSettings::SkyColor(const Material& sky) {
    std::optional<Color> color;
    if (auto texture = sky.mainTexture()) color = AverageOf(texture);
    for (std::string_view tint : {std::string_view("_Tint"), Material::kColor}) {
        if (sky.HasColor(tint)) {
            color = Multiply(color.value_or(Color::White()), sky.GetColor(tint));
            break;
        }
    }
    return color;
}

std::optional<Color> RenderSettings::AverageOf(const std::shared_ptr<Texture>& texture) {
    // Textures that are gone leave the cache; a sky has a handful of them.
    std::erase_if(averaged_, [](const Averaged& a) { return a.texture.expired(); });
    for (const Averaged& a : averaged_)
        if (a.texture.lock() == texture) return a.color;
    averaged_.push_back({texture, AverageColor(*texture)});
    return averaged_.back().color;
}

void RenderSettings::RefreshAmbient() {
    // Counted before the early return, so a call without a sky counts too.
    ++ambientRefreshCount_;
    if (!skybox) return;
    if (auto color = SkyColor(*skybox)) ambientLight = {color->r, color->g, color->b, 1.0f};
}

}  // namespace engine
