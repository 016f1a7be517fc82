/*
 * Checks how touch events become one phase per finger and frame, first through a stepped Engine
 * and then on a bare TouchInput. Events given between frames show up at the next Step or
 * BeginFrame, and Find then gives the finger's state, or null when it is not tracked.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {
EngineConfig FixedStep() {
    EngineConfig config;
    config.fixedStep = 1.0f / 60.0f;
    return config;
}
// Frames in which finger 0 is absent add nothing, so the list can be shorter than the number of
// steps.
std::vector<TouchPhase> Phases(Engine& engine, int frames) {
    std::vector<TouchPhase> out;
    for (int i = 0; i < frames; ++i) {
        engine.Step();
        if (const Touch* t = engine.input().Find(0)) out.push_back(t->phase);
    }
    return out;
}
}  // namespace

TEST(TouchInputTest, ScriptedDragGoesThroughEveryPhase) {
    Engine engine(FixedStep());
    auto script = std::make_shared<ScriptedTouchSource>();
    script->Drag(0.0, {100, 100}, {180, 100}, 0.05, 2);
    engine.input().AddSource(script);

    engine.Step();
    const Touch* t = engine.input().Find(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Began);
    EXPECT_EQ(t->position, Vec2(100, 100));
    engine.Step();
    t = engine.input().Find(0);
    EXPECT_EQ(t->phase, TouchPhase::Moved);
    // Halfway along the drag from x 100 to 180, hence a delta of 40.
    EXPECT_EQ(t->position, Vec2(140, 100));
    EXPECT_EQ(t->deltaPosition, Vec2(40, 0));
    // Three steps yield one entry: Ended lasts a single frame, then the finger is gone.
    auto rest = Phases(engine, 3);
    EXPECT_EQ(rest, (std::vector<TouchPhase>{TouchPhase::Ended}));
    EXPECT_EQ(engine.input().touchCount(), 0u);
    EXPECT_TRUE(script->finished());
}

TEST(TouchInputTest, PressAndReleaseInOneFrameIsStillSeenAsATap) {
    Engine engine(FixedStep());
    engine.input().Press(0, {10, 10});
    engine.input().Release(0, {12, 10});
    EXPECT_EQ(Phases(engine, 3), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST(TouchInputTest, FingersAreTrackedSeparatelyAndStrayEventsIgnored) {
    TouchInput input;
    input.MoveTo(5, {1, 1});  // a move of a finger that never went down
    input.Press(1, {0, 0});
    input.Press(2, {50, 50});
    input.BeginFrame(0);
    EXPECT_EQ(input.touchCount(), 2u);
    input.MoveTo(2, {60, 50});
    // Finger 1 had no event since the last frame and turns Stationary.
    input.BeginFrame(0.1);
    EXPECT_EQ(input.Find(1)->phase, TouchPhase::Stationary);
    EXPECT_EQ(input.Find(2)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.Find(5), nullptr);
}
