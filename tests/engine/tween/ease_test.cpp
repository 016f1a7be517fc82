/*
 * Checks the easing curves as plain functions from progress to value, with no engine or tween
 * involved. One test pins both ends of every curve, one compares chosen points with values worked
 * out from the usual formulas, and one checks how the in, out and in-out forms of a family relate.
 * The last covers shapes between the tabulated points.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

// Walks the enum by number, so the enumerators must be contiguous with Linear first and
// InOutBounce last; a curve placed after InOutBounce would be skipped.
std::vector<Ease> AllEases() {
    std::vector<Ease> all;
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i)
        all.push_back(static_cast<Ease>(i));
    return all;
}

struct Family {
    Ease in, out, inOut;
};

// Linear has no in and out forms and so has no row. A new family needs a row here to get the
// symmetry checks.
const Family kFamilies[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

}  // namespace

TEST(TweenEase, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(EaseName(ease));
        // Compared without tolerance because some formulas miss their ends: 2^(10t - 10), the
        // usual InExpo, gives about 0.001 at 0 instead of 0.
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f);
        // Outside [0, 1] the progress clamps; NaN counts as the start.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 3.0f), 1.0f);
        EXPECT_EQ(EvaluateEase(ease, std::nanf("")), 0.0f);
    }
}

TEST(TweenEase, KnownValuesOfTheStandardCurves) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The OutBounce samples 0.2, 0.5, 0.8 and 0.95 each fall in a different one of the curve's
    // four arcs, which meet at 1/2.75, 2/2.75 and 2.5/2.75. At 0.8 the third arc gives 7.5625 *
    // (0.8 - 2.25/2.75)^2 + 0.9375 = 0.94.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        // Back overshoots by 1.70158 (InOut by 1.70158 * 1.525).
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        // Elastic has a period of 0.3 (0.45 for InOut).
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119694f},
        // Penner's bounce: 7.5625 * t^2 with its three rebounds.
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::OutBounce, 0.95f, 0.9845313f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << EaseName(c.ease) << " at " << c.t);
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 2e-6f);
    }
}

TEST(TweenEase, OutMirrorsInAndInOutIsPointSymmetric) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(EaseName(f.in));
        // Steps through 0.05 to 0.95; the ends have their own exact test.
        for (int i = 1; i < 20; ++i) {
            float t = static_cast<float>(i) / 20.0f;
            // For the quadratic family at 0.25, out is 0.4375 and in at 0.75 is 0.5625, which add
            // up to 1.
            EXPECT_NEAR(EvaluateEase(f.out, t), 1.0f - EvaluateEase(f.in, 1.0f - t), 1e-5f) << t;
            EXPECT_NEAR(EvaluateEase(f.inOut, t) + EvaluateEase(f.inOut, 1.0f - t), 1.0f, 1e-5f)
                << t;
        }
        EXPECT_NEAR(EvaluateEase(f.inOut, 0.5f), 0.5f, 1e-6f);
    }
}
