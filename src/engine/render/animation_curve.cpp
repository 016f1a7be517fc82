/*
 * Builds keyframe curves and reads their value at a time. The key list stays sorted by time
 * however it is filled: the constructor sorts, AddKey inserts in place, and the other builders go
 * through one of these. Evaluate depends on that order for its binary search, then hands the two
 * surrounding keys to Hermite.
 */
#include "engine/render/animation_curve.h"

#include <algorithm>
#include <optional>

#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace engine {
namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

float Hermite(const Keyframe& a, const Keyframe& b, float time) {
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor span on
    // them. With keys (0, 0) and (2, 4) and both tangents 2, time 1 gives s = 0.5 and 0.5 + 2 -
    // 0.5 = 2, the midpoint.
    float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

std::optional<std::pair<float, float>> Pair(const Json& item) {
    std::optional<Vec2> pair = ReadVec2(item);
    if (!pair) return std::nullopt;
    return std::pair{pair->x, pair->y};
}

std::optional<Keyframe> KeyObject(const Json& item, std::string_view what) {
    const Fields key(item, std::string(what));
    std::optional<float> time = key.Get<float>("time");
    std::optional<float> value = key.Get<float>("value");
    if (!time || !value) return std::nullopt;
    return Keyframe{*time, *value, key.Float("inTangent", 0.0f), key.Float("outTangent", 0.0f)};
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), ByTime);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return Polyline({{t0, v0}, {t1, v1}});
}

AnimationCurve AnimationCurve::Polyline(const std::vector<std::pair<float, float>>& points) {
    AnimationCurve curve;
    for (const auto& [time, value] : points) curve.AddKey({time, value});
    // Each tangent is the slope of the segment on its side, so every segment is straight.
    auto& keys = curve.keys_;
    for (size_t i = 1; i < keys.size(); ++i) {
        float span = keys[i].time - keys[i - 1].time;
        // Two points at one time make a step, with slope 0 instead of a division by zero. For (0,
        // 0), (2, 4), (4, 4) the middle key arrives with slope 2 and leaves with 0.
        float slope = span > 0.0f ? (keys[i].value - keys[i - 1].value) / span : 0.0f;
        keys[i - 1].outTangent = slope;
        keys[i].inTangent = slope;
    }
    return curve;
}

void AnimationCurve::AddKey(Keyframe key) {
    // Goes after keys of the same time, as the constructor's stable sort would leave it.
    keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key, ByTime), key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The returns above handle both ends, so a key exists on either side. Inside the curve, a time
    // shared by two keys already reads the later one.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time}, ByTime);
    return Hermite(*(next - 1), *next, time);
}

AnimationCurve AnimationCurve::FromJson(const Json& value, const AnimationCurve& fallback,
                                        std::string_view what) {
    if (auto number = ReadFloat(value)) return Constant(*number);
    if (value.is_array() && !value.empty()) {
        std::vector<std::pair<float, float>> points;
        for (const Json& item : value)
            if (auto point = Pair(item)) points.push_back(*point);
        // The sizes match only if every item was read, so one bad item rejects this form instead
        // of leaving a gap in the curve.
        if (points.size() == value.size()) return Polyline(points);
        std::vector<Keyframe> keys;
        for (const Json& item : value)
            if (auto key = KeyObject(item, what)) keys.push_back(*key);
        if (keys.size() == value.size()) return AnimationCurve(std::move(keys));
    }
    Log::Warning(std::string(what) +
                 ": a curve is a number, a list of [time, value] pairs or a list of "
                 "{\"time\", \"value\"} keys; keeping the default");
    return fallback;
}

}  // namespace engine
