#pragma once
// The scene-wide look that every camera shares: fog, the sky, the ambient
// light, the beat flare and the glow. The engine owns one (Engine::renderSettings()) and hands it to the
// render backend each frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/material.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

// How a render backend smooths stair-stepped edges: a filter over the finished
// picture that finds and blends them (cheap, the default), 4x multisampling
// where the driver offers it (costly on a software renderer), or not at all.
enum class AntiAliasing { EdgeFilter, Multisampling, Off };

struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;       // for the exponential modes
    float fogStartDistance = 0.0f;  // for the linear mode
    float fogEndDistance = 300.0f;
    // The fog thins above fogHeight by exp(-fogHeightFalloff x height above
    // it), so tall shapes and the sky keep their colours; 0 keeps it even.
    float fogHeight = 0.0f;
    float fogHeightFalloff = 0.0f;
    // How strongly bright (emissive) parts glow into their surroundings; 0: no glow.
    float glowStrength = 0.0f;

    // Drawn behind everything by cameras that clear to the sky; null draws no sky.
    std::shared_ptr<Material> skybox;
    // Textures a device keeps uploaded although nothing shows them yet (the
    // road, sky and sweep of a colour still to come), so the frame that first
    // shows one uploads nothing.
    std::vector<std::shared_ptr<Texture>> ready;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    // A flare shared by the whole frame, 0 to 1: every surface whose material
    // has a "_PulseColor" glows by that colour times it. One value a frame,
    // so a flare touches no renderer or material.
    float pulse = 0.0f;

    // Recomputes the ambient light from the sky, as mobile engines refresh
    // their environment lighting after the sky changes: the average colour of
    // its main texture times its "_Tint" (or "_Color"). A sky with neither, or
    // no sky, leaves the ambient light as it is. Every call counts. A texture's
    // average is worked out once: a sky changed at every colour gate must not
    // cost the gate's frame a walk over its pixels.
    void RefreshAmbient();
    // Works out the average of a sky that may be shown later, so the frame
    // that shows it (a colour gate) neither walks its pixels nor allocates.
    void PrepareSky(const Material& sky) { SkyColor(sky); }
    uint64_t ambientRefreshCount() const { return ambientRefreshCount_; }

  private:
    struct Averaged {
        std::weak_ptr<const Texture> texture;
        std::optional<Color> color;
    };
    std::optional<Color> SkyColor(const Material& sky);
    std::optional<Color> AverageOf(const std::shared_ptr<Texture>& texture);

    uint64_t ambientRefreshCount_ = 0;
    std::vector<Averaged> averaged_;
};

}  // namespace engine
