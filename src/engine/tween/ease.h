#pragma once
// Easing curves: map a tween's linear progress t in [0, 1] to the eased
// progress that its value follows. The curves are the standard ones (Back
// overshoots by 1.70158, Elastic has a period of 0.3, 0.45 in InOut).

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// What a tween uses unless told otherwise: OutQuad, the default of the common
// Unity tween library, so motion ported from there keeps its feel.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress at `t`. t is clamped to [0, 1], and the ends are exact:
// 0 gives exactly 0 and 1 gives exactly 1 for every curve, so a tween that
// ends lands on its end value. Back and Elastic leave [0, 1] in between.
float EvaluateEase(Ease ease, float t);

// The name of the curve as written in the enum ("OutQuad"), for messages.
const char* EaseName(Ease ease);

}  // namespace engine
