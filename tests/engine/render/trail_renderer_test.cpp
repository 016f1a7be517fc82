/*
 * Drives a car along x one frame at a time and checks which trail points exist and how old they
 * are. DriveTo sets the position and then steps, so a point created in that frame has age 0 when
 * the test looks. Xs reads the points back, oldest first.
 */
#include "engine/render/trail_renderer.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "render_fixture.h"

using namespace engine;
using rendertest::FixedStep;

namespace {

// The members are initialised in this order, and the car and trail need the engine above them.
// Each test gets a fresh set.
struct RenderTrail : testing::Test {
    Engine engine{FixedStep()};
    GameObject* car = engine.scene().CreateObject("Car");
    TrailRenderer* trail = car->AddComponent<TrailRenderer>();

    // Moves the car to `x` and runs a frame, checking that no point outlives the trail's time.
    void DriveTo(float x) {
        car->transform().SetPosition({x, 0, 0});
        engine.Step();
        for (const TrailPoint& p : trail->points()) ASSERT_LE(p.age, trail->time);
    }
    std::vector<float> Xs() const {
        std::vector<float> xs;
        for (const TrailPoint& p : trail->points()) xs.push_back(p.position.x);
        return xs;
    }
};

}  // namespace

TEST_F(RenderTrail, PointsAgeOutAfterTheTrailTime) {
    trail->time = 0.51f;  // 30.6 frames, so no point sits on the edge
    for (int i = 1; i <= 10; ++i) DriveTo(static_cast<float>(i));
    EXPECT_EQ(Xs(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "oldest first";
    // The first point was made in frame 1 and has aged through the nine frames after it.
    EXPECT_NEAR(trail->points().front().age, 9.0f / 60, 1e-5f);
    EXPECT_FLOAT_EQ(trail->points().back().age, 0.0f);

    // After 35 frames, point n is 35 - n frames old. The limit is 30.6 frames, so point 5 at 30
    // frames stays and point 4 at 31 goes.
    for (int i = 0; i < 25; ++i) DriveTo(10);  // standing still: no new points
    EXPECT_EQ(trail->points().size(), 6u) << "the first four are older than 0.51 s";
    EXPECT_EQ(Xs().front(), 5.0f);

    // The car reached x = 10 in frame 10, 45 frames ago and beyond the limit, yet one point stays
    // at its position with an age that still passes the check in DriveTo.
    for (int i = 0; i < 20; ++i) DriveTo(10);
    ASSERT_EQ(trail->points().size(), 1u) << "only the point where the car stands remains";
    EXPECT_EQ(trail->points().front().position, Vec3(10, 0, 0));
}

TEST_F(RenderTrail, ShortMovesEmittingAndClearShapeThePoints) {
    trail->minVertexDistance = 0.5f;
    // 0.2 and 0.4 lie too near 0.0, and 0.8 too near 0.6. Distance is measured from the last point
    // kept, not from the last frame's position.
    for (float x : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.2f}) DriveTo(x);
    EXPECT_EQ(Xs(), (std::vector<float>{0.0f, 0.6f, 1.2f}))
        << "a point once moved 0.5 from the last";

    trail->emitting = false;
    DriveTo(5);
    EXPECT_EQ(trail->points().size(), 3u) << "not emitting: nothing new";
    trail->Clear();
    EXPECT_TRUE(trail->points().empty());
    trail->emitting = true;
    DriveTo(6);
    EXPECT_EQ(Xs(), (std::vector<float>{6}));
}
