/*
 * Checks the overlap, bounds and sweep functions for spheres and turned boxes against results
 * worked out by hand. Tables pair two shapes with the expected answer, and each pair is asked in
 * both orders, since the answer must not depend on which shape comes first. Near misses are chosen
 * so that a test on bounding boxes alone would give the wrong result.
 */
#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using engine::AngleAxis;
using engine::Bounds;
using engine::OrientedBox;
using engine::Shape;
using engine::Sphere;
using engine::Vec3;

namespace {

// Builds a cube with sides of 1. glm matrices are stored by column, so m[i] is the direction in
// which the rotation sends unit axis i, which is what axes[i] holds.
OrientedBox Cube(Vec3 center, const engine::Quat& rotation = engine::IdentityQuat()) {
    OrientedBox box;
    box.center = center;
    glm::mat3 m = glm::mat3_cast(rotation);
    for (int i = 0; i < 3; ++i) box.axes[i] = m[i];
    box.halfSize = Vec3(0.5f);
    return box;
}

}  // namespace

TEST(Shapes, OverlapTestsAreExactBeyondTheBounds) {
    const engine::Quat yaw45 = AngleAxis(45.0f, engine::kUp);
    const engine::Quat roll45 = AngleAxis(45.0f, engine::kForward);
    struct Case {
        std::string label;
        Shape a;
        Shape b;
        bool overlap;
    };
    // Corner distances decide the close cases. A sphere at (0.8, 0.8) is sqrt(0.18) = 0.42 from
    // the edge at (0.5, 0.5), within its radius of 0.5; at (0.9, 0.9) it is 0.57 away and misses.
    // Spheres exactly 2 apart with radii 1 and 1 count as touching. The crossed edges each reach
    // 0.707 along x, so they part beyond 1.414.
    const std::vector<Case> cases = {
        {"spheres that touch", Sphere{{0, 0, 0}, 1.0f}, Sphere{{0, 2, 0}, 1.0f}, true},
        {"spheres apart", Sphere{{0, 0, 0}, 1.0f}, Sphere{{0, 2.01f, 0}, 1.0f}, false},
        {"sphere inside a box", Cube({0, 0, 0}), Sphere{{0.1f, 0, 0}, 0.01f}, true},
        {"sphere near the rounded-off corner", Cube({0, 0, 0}), Sphere{{0.8f, 0.8f, 0}, 0.5f},
         true},
        {"sphere past the corner but inside the bounds", Cube({0, 0, 0}),
         Sphere{{0.9f, 0.9f, 0}, 0.5f}, false},
        {"sphere and a turned box, order swapped", Sphere{{0, 0, 0.68f}, 0.01f},
         Cube({0, 0, 0}, yaw45), true},
        {"cube off the corner of a turned cube", Cube({0, 0, 0}, yaw45), Cube({0.9f, 0, 0.9f}),
         false},
        {"cube reaching the face of a turned cube", Cube({0, 0, 0}, yaw45), Cube({0.8f, 0, 0.8f}),
         true},
        // Edge against edge: only the cross product of the two edges separates them.
        {"crossed edges apart", Cube({0, 0, 0}, yaw45), Cube({1.6f, 0, 0}, roll45), false},
        {"crossed edges meeting", Cube({0, 0, 0}, yaw45), Cube({1.3f, 0, 0}, roll45), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(engine::Overlaps(c.a, c.b), c.overlap);
        EXPECT_EQ(engine::Overlaps(c.b, c.a), c.overlap);
        // The rule runs one way: shapes that overlap must have overlapping bounds, but bounds may
        // overlap while the shapes are apart.
        if (c.overlap) {
            EXPECT_TRUE(engine::BoundsOf(c.a).Overlaps(engine::BoundsOf(c.b)));
        }
    }
}

TEST(Shapes, BoundsEncloseATurnedBoxTightly) {
    OrientedBox box = Cube({1, 2, 3}, AngleAxis(45.0f, engine::kUp));
    box.halfSize = {0.5f, 1.0f, 0.5f};
    Bounds b = engine::BoundsOf(box);
    // A half size of 0.5 on both x and z, turned by 45 degrees, reaches 0.5 * cos 45 + 0.5 * sin
    // 45 = 0.707 = sqrt(0.5) along each. The yaw leaves y alone, so its bounds stay at 2 - 1 and 2
    // + 1.
    float reach = std::sqrt(0.5f);
    EXPECT_NEAR(b.min.x, 1 - reach, 1e-5f);
    EXPECT_NEAR(b.max.z, 3 + reach, 1e-5f);
    EXPECT_NEAR(b.min.y, 1.0f, 1e-5f);
    EXPECT_NEAR(b.max.y, 3.0f, 1e-5f);
}

TEST(Shapes, SweptTestsFollowTheWayNotItsBoundingBox) {
    // `a` stays at the origin; `b` slides from `from` to where it is now. `moment`
    // is when they first touch, as a fraction of the way; none when they never do.
    const engine::Quat yaw45 = AngleAxis(45.0f, engine::kUp);
    const std::optional<float> never;
    struct Case {
        std::string label;
        Shape a;
        Shape b;
        Vec3 from;
        std::optional<float> moment;
    };
    // A moment is the distance to first contact divided by the whole way. The sphere of radius 0.1
    // meets the cube face at z = -0.6, so (6 - 0.6) / 12 = 0.45. The two spheres pass 0.9 to the
    // side with radii that sum to 1, so they touch sqrt(1 - 0.81) before they are level.
    const std::vector<Case> cases = {
        // Faces meet at z = -1 of the way from -5 to 5.
        {"cube passing through a cube", Cube({0, 0, 0}), Cube({0, 0, 5}), {0, 0, -5}, 0.4f},
        {"cube passing beside it", Cube({0, 0, 0}), Cube({1.1f, 0, 5}), {1.1f, 0, -5}, never},
        // The boxes around start and end meet, the way between does not.
        {"cube crossing diagonally past a corner",
         Cube({0, 0, 0}),
         Cube({3, 0, 0.8f}),
         {-0.8f, 0, -3},
         never},
        // z reaches -1 (at 2 / 4.2) before x passes 1.
        {"... and clipping it", Cube({0, 0, 0}), Cube({3, 0, 1.2f}), {-1.2f, 0, -3}, 2.0f / 4.2f},
        // The turned cube reaches sqrt(0.5) towards the moving one.
        {"cube through a turned cube",
         Cube({0, 0, 0}, yaw45),
         Cube({0, 0, 4}),
         {0, 0, -4},
         (4.0f - 0.5f - std::sqrt(0.5f)) / 8.0f},
        {"sphere through a cube", Cube({0, 0, 0}), Sphere{{0, 0, 6}, 0.1f}, {0, 0, -6}, 0.45f},
        {"sphere past the corner of a cube",
         Cube({0, 0, 0}),
         Sphere{{3, 0, 1.3f}, 0.3f},
         {-1.3f, 0, -3},
         never},
        {"sphere through a sphere",
         Sphere{{0, 0, 0}, 0.5f},
         Sphere{{0.9f, 0, 9}, 0.5f},
         {0.9f, 0, -9},
         (9.0f - std::sqrt(1.0f - 0.81f)) / 18.0f},
        {"sphere past a sphere",
         Sphere{{0, 0, 0}, 0.5f},
         Sphere{{1.1f, 0, 9}, 0.5f},
         {1.1f, 0, -9},
         never},
        {"touching from the start", Cube({0, 0, 0}), Sphere{{0, 0, 5}, 0.5f}, {0, 0, 0.8f}, 0.0f},
        {"not moving is the plain test", Cube({0, 0, 0}), Cube({1.1f, 0, 0}), {1.1f, 0, 0}, never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Passing the present centre as the starting place makes `a` stand still.
        const Vec3 still = engine::CenterOf(c.a);
        EXPECT_EQ(engine::SweptOverlaps(c.a, still, c.b, c.from), c.moment.has_value());
        // Swapping the shapes together with their starting places must leave the fraction
        // unchanged.
        for (std::optional<float> got : {engine::FirstTouch(c.a, still, c.b, c.from),
                                         engine::FirstTouch(c.b, c.from, c.a, still)}) {
            ASSERT_EQ(got.has_value(), c.moment.has_value());
            if (got) {
                EXPECT_NEAR(*got, *c.moment, 1e-4f);
            }
        }
        if (!c.moment) {
            EXPECT_FALSE(engine::Overlaps(c.a, c.b)) << "the end is clear too";
        }
    }
}
