/*
 * Maps progress from 0 to 1 onto a chosen easing curve. EvaluateEase settles both ends and NaN
 * itself, then hands the open interval to a switch that picks a glm curve or one of the elastic
 * and bounce functions written here. Results are not clamped, so back and elastic curves leave the
 * 0 to 1 range on their way. Everything is stateless, and names come from a table indexed by the
 * enum's value.
 */
#include "engine/tween/ease.h"

#include <cmath>
#include <iterator>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/constants.hpp>
#include <glm/gtx/easing.hpp>

namespace engine {
namespace {

// glm's elastic and bounce curves are not the standard ones (different period
// and bounce heights), so those two families are written out here.
constexpr float kElasticIn = 2.0f * glm::pi<float>() / 3.0f;     // period 0.3
// The wave runs on 20t, so one swing takes 4.5 / 20 = 0.225 of t, which is 0.45 of a half.
constexpr float kElasticInOut = 2.0f * glm::pi<float>() / 4.5f;  // period 0.45

// Four parabolas of equal curvature that meet at height 1. The first ends at t = 1/d, where n / d²
// = 7.5625 / 7.5625 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    // Centred on 1.5/d with its low point at 0.75; at either edge t is 0.5/d off centre, adding
    // 0.25 to reach 1.
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    // The last arc reaches exactly 1 at t = 1, being 0.125/d off centre: 0.015625 + 0.984375.
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InElastic(float t) {
    // The phase 10.75 puts the sine at -1 when t = 1, so the curve lands on 1. At t = 0 it would
    // give about -0.0005, not 0, which is why the caller settles the ends.
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticIn);
}

// The mirror image of InElastic: 1 - InElastic(1 - t).
float OutElastic(float t) {
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticIn) + 1.0f;
}

float InOutElastic(float t) {
    // At t = 0.5 the wave is sin(-pi/2) = -1, so both halves give 0.5 and join without a step.
    float wave = std::sin((20.0f * t - 11.125f) * kElasticInOut);
    if (t < 0.5f) return -0.5f * std::exp2(20.0f * t - 10.0f) * wave;
    return 0.5f * std::exp2(-20.0f * t + 10.0f) * wave + 1.0f;
}

float InOutBounce(float t) {
    // The first half plays the bounce backwards at half height, the second forwards: t = 0.25
    // gives 0.5 * (1 - 0.765625), about 0.117.
    if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
    return 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
}

// t lies strictly inside (0, 1) here.
float Interior(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return glm::sineEaseIn(t);
        case Ease::OutSine:
            return glm::sineEaseOut(t);
        case Ease::InOutSine:
            return glm::sineEaseInOut(t);
        case Ease::InQuad:
            return glm::quadraticEaseIn(t);
        case Ease::OutQuad:
            return glm::quadraticEaseOut(t);
        case Ease::InOutQuad:
            return glm::quadraticEaseInOut(t);
        case Ease::InCubic:
            return glm::cubicEaseIn(t);
        case Ease::OutCubic:
            return glm::cubicEaseOut(t);
        case Ease::InOutCubic:
            return glm::cubicEaseInOut(t);
        case Ease::InQuart:
            return glm::quarticEaseIn(t);
        case Ease::OutQuart:
            return glm::quarticEaseOut(t);
        case Ease::InOutQuart:
            return glm::quarticEaseInOut(t);
        case Ease::InQuint:
            return glm::quinticEaseIn(t);
        case Ease::OutQuint:
            return glm::quinticEaseOut(t);
        case Ease::InOutQuint:
            return glm::quinticEaseInOut(t);
        case Ease::InExpo:
            return glm::exponentialEaseIn(t);
        case Ease::OutExpo:
            return glm::exponentialEaseOut(t);
        case Ease::InOutExpo:
            return glm::exponentialEaseInOut(t);
        case Ease::InCirc:
            return glm::circularEaseIn(t);
        case Ease::OutCirc:
            return glm::circularEaseOut(t);
        case Ease::InOutCirc:
            return glm::circularEaseInOut(t);
        case Ease::InBack:
            return glm::backEaseIn(t);
        case Ease::OutBack:
            return glm::backEaseOut(t);
        case Ease::InOutBack:
            return glm::backEaseInOut(t);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return OutElastic(t);
        case Ease::InOutElastic:
            return InOutElastic(t);
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOutBounce(t);
    }
    // A value that matches no case moves linearly.
    return t;
}

}  // namespace

float EvaluateEase(Ease ease, float t) {
    // NaN fails both tests below and would reach the curves; treat it as the start.
    if (!(t > 0.0f)) return 0.0f;
    // Returned exactly, so a finished ease carries no residue from curves that only come close to
    // 1.
    if (t >= 1.0f) return 1.0f;
    return Interior(ease, t);
}

const char* EaseName(Ease ease) {
    // The order must follow the enumerators' numeric values, as the cast below is the only link
    // between them.
    static constexpr const char* kNames[] = {
        "Linear",     "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
        "InOutQuad",  "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
        "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
        "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
        "InOutBack",  "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
        "InOutBounce"};
    auto index = static_cast<size_t>(ease);
    // A negative value becomes a huge index in the cast, so it also ends up as "Unknown".
    return index < std::size(kNames) ? kNames[index] : "Unknown";
}

}  // namespace engine
