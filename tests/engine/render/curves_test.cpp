/*
 * Evaluates colour gradients and animation curves at chosen times and compares the results with
 * values worked out by hand. Gradients blend in straight lines between neighbouring keys, with
 * colour and alpha on separate tracks, while curves follow Hermite segments shaped by the slopes
 * at each key. The sampled times fall between keys, on them and outside their range, and empty key
 * lists are tried too. One test covers how a gradient trims and clamps the keys it is given.
 */
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/render/animation_curve.h"
#include "engine/render/gradient.h"

using namespace engine;

namespace {

constexpr float kTolerance = 1e-5f;

void ExpectColor(const Color& actual, const Color& expected, const std::string& label) {
    EXPECT_NEAR(actual.r, expected.r, kTolerance) << label;
    EXPECT_NEAR(actual.g, expected.g, kTolerance) << label;
    EXPECT_NEAR(actual.b, expected.b, kTolerance) << label;
    EXPECT_NEAR(actual.a, expected.a, kTolerance) << label;
}

}  // namespace

// At 0.4 the colour is 0.4 of the way from white to red, so green and blue are 0.6, while alpha is
// halfway to its key at 0.8 and reads 0.5. Past 0.8 alpha holds at 0 although the colour goes on
// changing.
TEST(RenderCurves, GradientBlendsColourAndAlphaKeysApart) {
    // A trail that fades out by 0.8 while turning from white to red.
    const Gradient fade({{Color::White(), 0.0f}, {Color::Red(), 1.0f}},
                        {{1.0f, 0.0f}, {0.0f, 0.8f}});
    // Keys given out of order, with a sharp step where two keys share a time.
    const Gradient steps({{Color::Black(), 1.0f},
                          {Color::Red(), 0.0f},
                          {Color::White(), 0.5f},
                          {Color::Black(), 0.5f}},
                         {});
    struct Case {
        // A reference is enough even for the temporary Gradient() in the table: brace
        // initialisation of an aggregate extends its life to that of the table. Giving Case a
        // constructor would end that and leave the reference dangling.
        const Gradient& gradient;
        float t;
        Color expected;
    };
    // At exactly 0.5 the key given first wins and just after it the second takes over, so keys
    // that share a time must keep their given order when sorted.
    const Case cases[] = {
        {fade, 0.0f, {1, 1, 1, 1}},       {fade, 0.4f, {1, 0.6f, 0.6f, 0.5f}},
        {fade, 0.8f, {1, 0.2f, 0.2f, 0}}, {fade, 0.9f, {1, 0.1f, 0.1f, 0}},
        {fade, 1.0f, {1, 0, 0, 0}},       {fade, -2.0f, {1, 1, 1, 1}},
        {fade, 7.0f, {1, 0, 0, 0}},       {steps, 0.25f, {1, 0.5f, 0.5f, 1}},
        {steps, 0.5f, {1, 1, 1, 1}},      {steps, 0.5001f, {0, 0, 0, 1}},
        {steps, 0.75f, {0, 0, 0, 1}},     {Gradient(), 0.3f, {1, 1, 1, 1}},
    };
    for (const Case& c : cases)
        ExpectColor(c.gradient.Evaluate(c.t), c.expected, "t = " + std::to_string(c.t));
}

TEST(RenderCurves, GradientKeepsAtMostEightKeys) {
    LogCapture log;
    std::vector<GradientColorKey> many;
    // Given latest first: the eight earliest are the ones kept.
    for (int i = 9; i >= 0; --i)
        many.push_back({i < 8 ? Color::Black() : Color::White(), i / 9.0f});
    Gradient gradient(many, {{0.5f, 2.0f}});
    EXPECT_EQ(gradient.colorKeys().size(), Gradient::kMaxKeys);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "only the first 8"));
    EXPECT_FLOAT_EQ(gradient.alphaKeys().front().time, 1.0f) << "key times are clamped to 0..1";
    EXPECT_FLOAT_EQ(gradient.Evaluate(0.2f).a, 0.5f);
    // The last key kept sits at 7/9, about 0.78, and is black, so 0.99 holds black. Had either
    // white key survived, the result would be lighter.
    EXPECT_EQ(gradient.Evaluate(0.99f), (Color{0, 0, 0, 0.5f}))
        << "the two latest keys were dropped";
}

TEST(RenderCurves, CurveFollowsItsKeysAndTangents) {
    const AnimationCurve width = AnimationCurve::Linear(0.0f, 0.351f, 1.0f, 0.1f);
    const AnimationCurve flat({{0.0f, 0.351f}, {1.0f, 0.1f}});
    // The third number of a key is the slope arriving at it, so the 3 on the key at time 1 bends
    // the segment before that key.
    const AnimationCurve steep({{1.0f, 1.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}});
    // The corner at time 1 needs a different slope on each side: 2 going in and -1 coming out,
    // which gives 2 - 1.5 = 0.5 at time 2.5.
    const AnimationCurve path = AnimationCurve::Polyline({{0, 0}, {1, 2}, {3, 0}});
    struct Case {
        const char* label;
        const AnimationCurve& curve;
        float t;
        float expected;
    };
    const Case cases[] = {
        {"width at the head", width, 0.0f, 0.351f},
        {"width halfway", width, 0.5f, 0.2255f},
        {"width a quarter in", width, 0.25f, 0.28825f},
        {"width at the tail", width, 1.0f, 0.1f},
        {"width before the first key", width, -1.0f, 0.351f},
        {"width after the last key", width, 2.0f, 0.1f},
        // Flat tangents ease in and out: 0.351 - 0.251 * smoothstep(0.25).
        {"flat tangents ease", flat, 0.25f, 0.351f - 0.251f * 0.15625f},
        {"flat tangents halfway", flat, 0.5f, 0.2255f},
        // Keys out of order; h01(0.5) * 1 + h11(0.5) * 1 * 3 = 0.5 - 0.375.
        {"tangent shapes the segment", steep, 0.5f, 0.125f},
        {"polyline rises", path, 0.5f, 1.0f},
        {"polyline falls", path, 2.5f, 0.5f},
        {"one key is constant", AnimationCurve::Constant(0.7f), 5.0f, 0.7f},
        {"no keys read zero", AnimationCurve(), 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, kTolerance) << c.label;
}
