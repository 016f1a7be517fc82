#pragma once
// How a surface is drawn: a shader name plus named parameters (floats,
// colours, textures) that the shader reads, e.g. "_MainTex", "_Color",
// "_SwerveX". The parameters a device reads for every item are also kept
// resolved in `surface()`, updated as they are set, so drawing looks nothing
// up by name. MaterialSlot is the shared-or-own choice that every renderer
// makes: many renderers may share one material, and a renderer that changes
// its look gets a copy of its own first.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/json/json.h"
#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

// Resolves a catalog address to a texture (null when it cannot be loaded).
using TextureLoader = std::function<std::shared_ptr<Texture>(const std::string& address)>;

// The parameters every drawn item needs, in fixed slots.
struct MaterialSurface {
    Color color = Color::White();  // "_Color"
    Vec2 bend{0.0f};               // "_SwerveX", "_SwerveY": the sideways and upward bend
    bool hasRim = false;           // "_RimColor" set: a fresnel edge light
    Color rim = Color::Clear();
    float rimPower = 2.0f;  // "_RimPower"
    bool hasEmission = false;
    Color emission = Color::Black();  // "_EmissionColor": light of its own
    bool hasPulse = false;
    Color pulse = Color::Black();  // "_PulseColor": glows by it times the frame's pulse
    bool lit = false;              // "_Lit" 1: shaded by a key light and the ambient light
    bool additive = false;         // "_Additive" 1: added onto what lies behind
    float stretch = 0.0f;          // "_Stretch": particles drawn as streaks this many seconds long
    int filter = 1;                // "_Filter": 0 nearest, 1 bilinear, 2 trilinear
    int wrap = 0;                  // "_Wrap": 0 repeat, 1 clamp
    const Texture* mainTexture = nullptr;  // "_MainTex"

    // Whether it needs more than texture x colour (rim, emission, pulse or light).
    bool effects() const { return lit || hasRim || hasEmission || hasPulse; }
};

class Material {
  public:
    static constexpr std::string_view kMainTex = "_MainTex";
    static constexpr std::string_view kColor = "_Color";

    explicit Material(std::string shader = "Standard") : shader_(std::move(shader)) {}

    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    bool HasFloat(std::string_view name) const { return floats_.contains(name); }

    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name, Color fallback = Color::White()) const;
    bool HasColor(std::string_view name) const { return colors_.contains(name); }

    // A null texture still sets the parameter (the shader samples nothing).
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    bool HasTexture(std::string_view name) const { return textures_.contains(name); }

    std::shared_ptr<Texture> mainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(std::shared_ptr<Texture> texture) {
        SetTexture(kMainTex, std::move(texture));
    }
    Color color() const { return GetColor(kColor); }
    void SetColor(Color value) { SetColor(kColor, value); }

    // Every parameter, in name order (what a renderer uploads).
    template <class V>
    using Params = std::map<std::string, V, std::less<>>;
    const Params<float>& floats() const { return floats_; }
    const Params<Color>& colors() const { return colors_; }
    const Params<std::shared_ptr<Texture>>& textures() const { return textures_; }
    const MaterialSurface& surface() const { return surface_; }

    // A template's material: {"shader": "Road", "floats": {"_SwerveX": 0},
    // "colors": {"_RimColor": "#FF0000"}, "textures": {"_MainTex": "Assets/..."}}.
    // Entries of the wrong type are skipped with a warning naming `what`; null
    // (with a warning) when `value` is not an object.
    static std::shared_ptr<Material> FromJson(const Json& value, const TextureLoader& textures,
                                              std::string_view what);

  private:
    std::string shader_;
    Params<float> floats_;
    Params<Color> colors_;
    Params<std::shared_ptr<Texture>> textures_;
    MaterialSurface surface_;
};

// The material of one renderer. `sharedMaterial()` is what was set and may be
// shared by many renderers; `material()` copies it on first use so that
// changes stay with this renderer. A copied slot (an instantiated renderer)
// copies that own material too, so two renderers never share one.
class MaterialSlot {
  public:
    MaterialSlot() = default;
    explicit MaterialSlot(std::shared_ptr<Material> shared) : shared_(std::move(shared)) {}
    MaterialSlot(const MaterialSlot& other);
    MaterialSlot& operator=(const MaterialSlot& other);
    MaterialSlot(MaterialSlot&&) noexcept = default;
    MaterialSlot& operator=(MaterialSlot&&) noexcept = default;

    const std::shared_ptr<Material>& sharedMaterial() const { return shared_; }
    // Never null: a copy of the shared material, or a default one when none is set.
    const std::shared_ptr<Material>& material();
    bool hasOwnMaterial() const { return own_ != nullptr; }
    // Replaces the shared material and drops the own copy.
    void SetMaterial(std::shared_ptr<Material> shared);
    // What to draw with: the own copy once made, else the shared one (may be null).
    const std::shared_ptr<Material>& currentMaterial() const { return own_ ? own_ : shared_; }

  private:
    std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> own_;
};

}  // namespace engine
