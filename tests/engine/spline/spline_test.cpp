/*
 * Checks the spline as a road that is walked by distance: its length, and the position, tangent
 * and rotation at a given number of units along it. Shapes with a known answer, such as straight
 * lines and circles, are compared with exact figures, while the winding road is checked against
 * itself. The remaining tests cover distances outside the curve, degenerate points, and changes to
 * the points or to the closed flag after construction, which must leave length and positions
 * consistent.
 */
#include "engine/spline/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/log/log.h"

using engine::Spline;
using engine::Vec3;

namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Points evenly spaced in the xz plane, starting at {radius, 0, 0}. The first point is not
// repeated at the end, so a closed spline has to add the last segment itself: with 16 points they
// are 22.5 degrees apart and the last sits at 337.5.
std::vector<Vec3> Circle(float radius, int count) {
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
        float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / count;
        points.push_back({radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
    }
    return points;
}

// A road that swings from side to side and climbs, with uneven spacing.
Spline Winding() {
    return Spline({{0, 0, 0}, {3, 0, 10}, {-2, 1, 14}, {-2, 2, 30}, {6, 0, 33}, {0, 0, 50}});
}

}  // namespace

TEST(Spline, StraightLineIsMeasuredAndWalkedExactly) {
    Spline line({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
    EXPECT_NEAR(line.length(), 30.0f, 1e-4f);
    ExpectNear(line.PositionAt(15.0f), {0, 0, 15}, 1e-4f);
    ExpectNear(line.PositionAt(7.0f), {0, 0, 7}, 1e-4f);
    ExpectNear(line.TangentAt(22.0f), engine::kForward, 1e-5f);

    // Two points have no outer neighbours to shape the curve, and must still give a straight line:
    // 5 of 10 units from z 3 is z 8.
    Spline two({{1, 2, 3}, {1, 2, 13}});
    EXPECT_NEAR(two.length(), 10.0f, 1e-5f);
    ExpectNear(two.PositionAt(5.0f), {1, 2, 8}, 1e-5f);
}

TEST(Spline, BuiltPointByPointItMatchesTheSameSetAtOnce) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        Spline whole = Winding();
        whole.SetClosed(closed);
        Spline grown;
        // Closed while still empty, so the loop has to be kept right through one, two and more
        // points as they arrive.
        grown.SetClosed(closed);
        for (const Vec3& p : whole.points()) grown.AddPoint(p);
        EXPECT_NEAR(grown.length(), whole.length(), 1e-3f);
        for (float d = 0.0f; d < whole.length(); d += 5.0f)
            ExpectNear(grown.PositionAt(d), whole.PositionAt(d), 1e-3f);
    }
}

TEST(Spline, ClosedCircleIsAsLongAsItsCircumference) {
    constexpr float kRadius = 20.0f;
    Spline loop(Circle(kRadius, 16), true);
    float circumference = 2.0f * std::numbers::pi_v<float> * kRadius;
    // The circumference is about 125.66, so the length may be off by about 0.13.
    EXPECT_NEAR(loop.length(), circumference, circumference * 1e-3f);
    for (float d : {0.0f, 13.0f, 40.0f, 99.0f}) {
        Vec3 p = loop.PositionAt(d);
        EXPECT_NEAR(std::hypot(p.x, p.z), kRadius, kRadius * 2e-3f) << "at " << d;
        // Along a circle the tangent is square to the radius.
        EXPECT_NEAR(glm::dot(loop.TangentAt(d), p / kRadius), 0.0f, 1e-2f) << "at " << d;
    }
    // The missing segment is one of 16, which leaves 93.75 percent of the circle, just under the
    // 95 percent limit.
    EXPECT_LT(Spline(Circle(kRadius, 16), false).length(), circumference * 0.95f)
        << "an open spline leaves out the closing segment";
}

TEST(Spline, DistanceIsArcLengthOnAWindingRoad) {
    Spline road = Winding();
    // Small equal steps of distance cover equal lengths of the curve.
    constexpr float kStep = 0.25f;
    for (float d = 0.0f; d + kStep <= road.length(); d += 3.7f) {
        // The straight distance between two close points stands in for the arc between them. On a
        // bend it is slightly shorter, which the one percent tolerance, 0.0025 here, has to
        // absorb.
        float covered = glm::length(road.PositionAt(d + kStep) - road.PositionAt(d));
        EXPECT_NEAR(covered, kStep, kStep * 0.01f) << "at " << d;
    }
    // And the curve passes through the points, from the first to the last.
    ExpectNear(road.PositionAt(0.0f), {0, 0, 0}, 1e-5f);
    ExpectNear(road.PositionAt(road.length()), {0, 0, 50}, 1e-3f);
}

TEST(Spline, UnevenSpacingNeitherOvershootsNorTurnsBack) {
    // Uniform Catmull-Rom runs backwards past the short first gap here; the
    // centripetal one keeps moving forward, so the length is the straight distance.
    Spline line({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}, {0, 0, 11}});
    EXPECT_NEAR(line.length(), 11.0f, 1e-3f);
    // Below the first z of 0, so that the strict comparison also holds for the first sample.
    float last = -1.0f;
    for (float d = 0.0f; d <= line.length(); d += 0.1f) {
        Vec3 p = line.PositionAt(d);
        EXPECT_GT(p.z, last) << "at " << d;
        EXPECT_NEAR(p.x, 0.0f, 1e-6f);
        last = p.z;
    }
}

TEST(Spline, RotationLooksAlongTheTangentWithYUp) {
    struct Case {
        std::string label;
        Vec3 to;
        Vec3 euler;
    };
    // The angles are expected in the range from 0 to 360, so a yaw of -90 reads as 270. Positive
    // pitch tips forward down, so a climb of 45 degrees is -45, which reads as 315.
    const std::vector<Case> cases = {
        {"along +x is a yaw of 90", {10, 0, 0}, {0, 90, 0}},
        {"along -x is a yaw of 270", {-10, 0, 0}, {0, 270, 0}},
        {"along +z is no turn", {0, 0, 10}, {0, 0, 0}},
        {"climbing 45 degrees pitches up", {0, 10, 10}, {315, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Spline line({{0, 0, 0}, c.to});
        engine::Quat q = line.RotationAt(line.length() * 0.5f);
        ExpectNear(engine::ToEuler(q), c.euler, 1e-2f);
        // Checks the direction without going through Euler angles, so a mistake shared with
        // ToEuler cannot hide here.
        ExpectNear(q * engine::kForward, glm::normalize(c.to), 1e-5f);
    }
}

TEST(Spline, DistancesBeyondTheEndsClampWhenOpenAndWrapWhenClosed) {
    Spline open = Winding();
    float length = open.length();
    ExpectNear(open.PositionAt(-5.0f), open.PositionAt(0.0f), 1e-6f);
    ExpectNear(open.PositionAt(length + 5.0f), open.PositionAt(length), 1e-6f);
    // Infinity has to clamp like any other distance past the end.
    ExpectNear(open.PositionAt(std::numeric_limits<float>::infinity()), open.PositionAt(length),
               1e-6f);

    Spline loop(Circle(10.0f, 8), true);
    float around = loop.length();
    // The loop is a little under 63 units long, so both distances lie within the first lap. Taking
    // off two laps makes them negative by more than one lap, which a single correction by the
    // length would not bring back into range.
    for (float d : {3.0f, 30.0f}) {
        SCOPED_TRACE(d);
        ExpectNear(loop.PositionAt(d + around), loop.PositionAt(d), 1e-3f);
        ExpectNear(loop.PositionAt(d - 2.0f * around), loop.PositionAt(d), 1e-3f);
        ExpectNear(loop.PositionAt(-d), loop.PositionAt(around - d), 1e-3f);
    }
    ExpectNear(loop.PositionAt(around), loop.PositionAt(0.0f), 1e-4f);
}

TEST(Spline, DegenerateInputGivesFinitePoints) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string label;
        std::vector<Vec3> points;
        bool closed;
        // A negative length means that no length is checked, as for the closed loop, whose curved
        // sides have no simple figure.
        float length;
        Vec3 start;
        // The exact number of warnings from construction. Repeated points are accepted silently,
        // while the point that is not a number costs one warning and is left out, so the line runs
        // from 0 to 6.
        size_t warnings;
    };
    const std::vector<Case> cases = {
        {"no point", {}, false, 0.0f, {0, 0, 0}, 0},
        {"one point", {{1, 2, 3}}, true, 0.0f, {1, 2, 3}, 0},
        {"repeated points",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {0, 0, 4}, {0, 0, 8}},
         false,
         8.0f,
         {},
         0},
        {"closed loop that repeats its first point",
         {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 0}},
         true,
         -1.0f,
         {},
         0},
        {"a point that is not a number", {{0, 0, 0}, {kNaN, 0, 0}, {0, 0, 6}}, false, 6.0f, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Has to exist before the spline, because the warnings are expected while it is being
        // constructed.
        engine::LogCapture capture;
        Spline spline(c.points, c.closed);
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning), c.warnings);
        if (c.length >= 0.0f) {
            EXPECT_NEAR(spline.length(), c.length, 1e-4f);
        }
        ExpectNear(spline.PositionAt(0.0f), c.start, 1e-5f);
        // Several of these lie beyond the short shapes, and a spline with no point or one point
        // has no direction at all, yet the rotation must still be a unit quaternion.
        for (float d : {0.0f, 1.0f, 2.5f, 7.9f, 100.0f}) {
            Vec3 p = spline.PositionAt(d);
            engine::Quat q = spline.RotationAt(d);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d;
            EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << d;
        }
    }
}

TEST(Spline, ClosingAndReopeningRebuildsTheTable) {
    Spline square({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    float open = square.length();
    square.SetClosed(true);
    // The closing side spans 10 units, from {0, 0, 10} back to the origin. The bound is a little
    // lower because closing also reshapes the curve next to the old ends.
    EXPECT_GT(square.length(), open + 9.0f) << "the closing side is added";
    square.SetClosed(false);
    // Reopening must take the closing side out again and restore the old shape at the ends, not
    // just keep the longer length.
    EXPECT_NEAR(square.length(), open, 1e-4f);
}
