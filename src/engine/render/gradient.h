#pragma once
// A colour that varies over 0..1, as colour keys and alpha keys kept apart
// (like the common engine gradients): at most 8 of each, blended linearly
// between neighbouring keys and held flat before the first and after the last.

#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "engine/math/math.h"

namespace engine {

struct GradientColorKey {
    Color color = Color::White();  // its alpha is ignored; alpha keys set alpha
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

class Gradient {
  public:
    static constexpr size_t kMaxKeys = 8;

    // White and opaque throughout.
    Gradient();
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
        SetKeys(std::move(colorKeys), std::move(alphaKeys));
    }

    // Sorts the keys by time (clamped to 0..1). Past 8 keys the rest are
    // dropped with a warning; an empty list means white, or opaque.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    // Every colour key takes `color`; times and alpha keys stay (allocates nothing).
    void SetColor(const Color& color) {
        for (GradientColorKey& key : colorKeys_) key.color = color;
    }
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    Color Evaluate(float t) const;

    // {"colorKeys": [{"color": "#FFFFFF", "time": 0}, ...], "alphaKeys":
    // [{"alpha": 1, "time": 0}, ...]}; keys of the wrong shape are skipped
    // with a warning naming `what`, and anything but an object reads as `fallback`.
    static Gradient FromJson(const Json& value, const Gradient& fallback, std::string_view what);

  private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
