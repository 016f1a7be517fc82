#pragma once
// A scene's fog and glow as template content: while enabled it writes its
// fields into the engine's render settings (the colour stays with whoever
// sets it, as the level does per colour), so a scene template carries its
// own look.

#include "engine/render/render_settings.h"
#include "engine/scene/component.h"

namespace engine {

class FogSettings : public ComponentOf<FogSettings> {
  public:
    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    float fogHeight = 0.0f;
    float fogHeightFalloff = 0.0f;
    float glowStrength = 0.0f;

    // Writes the fields now (they are also written whenever it is enabled).
    void Apply();

    // Its fields: "fog", "fogMode" ("linear", "exponential", "exponentialSquared"),
    // "fogDensity", "fogStartDistance", "fogEndDistance", "fogHeight",
    // "fogHeightFalloff", "glowStrength".
    void Describe(FieldVisitor& v) override;

  protected:
    void OnEnable() override { Apply(); }
};

}  // namespace engine
