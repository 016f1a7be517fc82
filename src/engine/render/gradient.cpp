/*
 * Holds colour and alpha keys as two separate lists over 0 to 1 and blends them into one colour.
 * SetKeys passes both lists through Prepare, which leaves them non-empty, clamped, sorted and
 * within kMaxKeys. Sample relies on this when it reads the front key unchecked and searches
 * forward. FromJson gathers its lists through Keys and builds a new gradient from them.
 */
#include "engine/render/gradient.h"

#include <algorithm>

#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace engine {
namespace {

template <class Key>
void Prepare(std::vector<Key>& keys, const Key& fallback, std::string_view kind) {
    if (keys.empty()) keys.push_back(fallback);
    for (Key& key : keys) key.time = std::clamp(key.time, 0.0f, 1.0f);
    // Stable, so keys at one time keep their order and make a sharp step there.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    if (keys.size() > Gradient::kMaxKeys) {
        Log::Warning("Gradient: " + std::to_string(keys.size()) + " " + std::string(kind) +
                     " keys; only the first " + std::to_string(Gradient::kMaxKeys) + " are kept");
        // Cut after sorting, so the keys latest in time are the ones dropped, whatever order they
        // were given in.
        keys.resize(Gradient::kMaxKeys);
    }
}

// The value at `t`, blended between the keys on either side of it.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, Get get) {
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        // Stops at the first key at or past t, so at a step's exact time the earlier of the two
        // keys still counts and the later one takes over just after it.
        if (t > keys[i].time) continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        float span = b.time - a.time;
        // With keys at 0.2 and 0.6, a t of 0.3 gives f = 0.25.
        float f = span > 0.0f ? (t - a.time) / span : 1.0f;
        return Value(get(a) + (get(b) - get(a)) * f);
    }
    return get(keys.back());
}

// The keys of the list at `list`: {"<valueKey>": V, "time": t} objects; a key
// without a readable value is skipped with a warning.
template <class V, class Key>
std::vector<Key> Keys(const Fields& gradient, const char* list, const char* valueKey) {
    const std::string shape = std::string("a list of {\"") + valueKey + "\", \"time\"}";
    std::vector<Key> keys;
    const Json* items = gradient.Find(list);
    if (!items) return keys;
    if (!items->is_array()) {
        gradient.WarnKind(list, shape);
        return keys;
    }
    for (const Json& item : *items) {
        const Fields key(item, gradient.where() + " " + list);
        std::optional<V> value = key.Get<V>(valueKey);
        if (!value) {
            gradient.WarnKind(list, shape);
            continue;
        }
        keys.push_back({*value, key.Float("time", 0.0f)});
    }
    return keys;
}

}  // namespace

Gradient::Gradient() {
    // Empty lists get one default key each, so a fresh gradient can be evaluated at once.
    SetKeys({}, {});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    Prepare(colorKeys_, GradientColorKey{}, "colour");
    Prepare(alphaKeys_, GradientAlphaKey{}, "alpha");
}

Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    // Only red, green and blue come from the colour keys; alpha has its own keys, whose times need
    // not match.
    Vec3 rgb = Sample<GradientColorKey, Vec3>(colorKeys_, t, [](const GradientColorKey& k) {
        return Vec3(k.color.r, k.color.g, k.color.b);
    });
    float alpha = Sample<GradientAlphaKey, float>(
        alphaKeys_, t, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, alpha};
}

Gradient Gradient::FromJson(const Json& value, const Gradient& fallback, std::string_view what) {
    if (!value.is_object()) {
        Log::Warning(std::string(what) +
                     ": a gradient is an object with \"colorKeys\" and \"alphaKeys\" lists; "
                     "keeping the default");
        return fallback;
    }
    const Fields gradient(value, std::string(what));
    // The fallback plays no part from here: a missing list yields no keys rather than the
    // fallback's.
    return Gradient(Keys<Color, GradientColorKey>(gradient, "colorKeys", "color"),
                    Keys<float, GradientAlphaKey>(gradient, "alphaKeys", "alpha"));
}

}  // namespace engine
