#pragma once
// A number that varies over time, as keys with tangents: between two keys
// the value follows the cubic hermite of their values and tangents, and it is
// held flat before the first key and after the last. No keys read 0.

#include <string_view>
#include <vector>

#include "engine/json/json.h"

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving it
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Flat tangents (0) unless the keys set them; sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Constant(float value) { return AnimationCurve({{0.0f, value}}); }
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Straight lines between the points ({time, value} pairs).
    static AnimationCurve Polyline(const std::vector<std::pair<float, float>>& points);

    void AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }

    float Evaluate(float time) const;

    // A number (constant), a list of [time, value] pairs (straight lines
    // between them), or a list of {"time", "value", "inTangent",
    // "outTangent"} objects. Anything else reads as `fallback`, with a
    // warning naming `what`.
    static AnimationCurve FromJson(const Json& value, const AnimationCurve& fallback,
                                   std::string_view what);

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
