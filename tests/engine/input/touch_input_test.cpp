/*
 * Drives touch input with scripted and hand-fed pointer events and checks the phase, position and
 * count of fingers seen frame by frame. Some tests run a whole Engine at one fixed step per frame,
 * while the others call TouchInput directly and choose the time and step themselves. In both,
 * events are fed first and a finger is looked up only after the next frame or step has begun.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

using namespace engine;

namespace {
EngineConfig FixedStep() {
    EngineConfig config;
    config.fixedStep = 1.0f / 60.0f;
    config.subSteps = false;  // these count frames, one step each
    return config;
}
// A frame in which finger 0 is not found adds no entry, so the result can be shorter than
// `frames`, and its length shows how long the finger lived.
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
    // Two moves over 80 units put the first at 100 + 80 / 2 = 140, which is the delta of 40
    // checked below.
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
    EXPECT_EQ(t->position, Vec2(140, 100));
    EXPECT_EQ(t->deltaPosition, Vec2(40, 0));
    // Three more frames yield a single entry: no separate Moved shows up for the second half of
    // the drag, and after Ended the finger is gone.
    auto rest = Phases(engine, 3);
    EXPECT_EQ(rest, (std::vector<TouchPhase>{TouchPhase::Ended}));
    EXPECT_EQ(engine.input().touchCount(), 0u);
    EXPECT_TRUE(script->finished());
}

// Both events come before the first step, yet they show on two successive frames. The third frame
// finds no finger.
TEST(TouchInputTest, PressAndReleaseInOneFrameIsStillSeenAsATap) {
    Engine engine(FixedStep());
    engine.input().Press(0, {10, 10});
    engine.input().Release(0, {12, 10});
    EXPECT_EQ(Phases(engine, 3), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

// Finger 2 moves in the second frame while finger 1 gets no event and turns Stationary. The move
// of finger 5 must not create a touch.
TEST(TouchInputTest, FingersAreTrackedSeparatelyAndStrayEventsIgnored) {
    TouchInput input;
    input.MoveTo(5, {1, 1});  // a move of a finger that never went down
    input.Press(1, {0, 0});
    input.Press(2, {50, 50});
    input.BeginFrame(0);
    EXPECT_EQ(input.touchCount(), 2u);
    input.MoveTo(2, {60, 50});
    input.BeginFrame(0.1);
    EXPECT_EQ(input.Find(1)->phase, TouchPhase::Stationary);
    EXPECT_EQ(input.Find(2)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.Find(5), nullptr);
}

// Events fed between frames happened over the whole frame. In a frame of 12
// steps a move is shared out evenly and ends where it was fed; a press counts
// at once and its release later in the frame, never in the same step.
TEST(TouchInputTest, AFrameOfStepsSharesOutTheEventsFedBeforeIt) {
    struct Case {
        const char* name;
        std::vector<PointerEvent> fed;
        std::vector<float> x;  // the finger's x in each step, -1 while it is not down
        std::vector<TouchPhase> phase;
    };
    using P = PointerAction;
    using T = TouchPhase;
    // The fed events split the 12 steps equally. One move covers 120 units at 10 a step; two
    // events get six steps each, so a release fed after a move lands on the seventh step, at x =
    // 60.
    const std::vector<Case> cases = {
        {"a move",
         {{P::Move, 0, {120, 0}}},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120},
         std::vector<T>(12, T::Moved)},
        {"two moves",
         {{P::Move, 0, {60, 0}}, {P::Move, 0, {0, 0}}},
         {10, 20, 30, 40, 50, 60, 50, 40, 30, 20, 10, 0},
         std::vector<T>(12, T::Moved)},
        {"a release after a move",
         {{P::Move, 0, {60, 0}}, {P::Up, 0, {60, 0}}},
         {10, 20, 30, 40, 50, 60, 60, -1, -1, -1, -1, -1},
         {T::Moved, T::Moved, T::Moved, T::Moved, T::Moved, T::Moved, T::Ended}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchInput input;
        // The press is taken up by its own frame first, so that only the events in `fed` are
        // spread over the steps.
        input.Press(0, {0, 0});
        input.BeginFrame(0.0);
        for (const PointerEvent& e : c.fed) input.Feed(e);
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            input.BeginStep(0.1 * (step + 1) / 12, step, 12);
            const Touch* t = input.Find(0);
            const auto i = static_cast<size_t>(step);
            ASSERT_EQ(t != nullptr, c.x[i] >= 0.0f);
            // The phase list of a released finger stops at Ended, so steps after it must not index
            // it.
            if (!t) continue;
            EXPECT_NEAR(t->position.x, c.x[i], 1e-3f);
            EXPECT_EQ(t->phase, c.phase[i]);
        }
    }

    // A tap is two events, so the press shows in step 0 and the release in step 6, with five
    // Stationary steps between.
    TouchInput tap;
    tap.Press(0, {5, 5});
    tap.Release(0, {5, 5});
    std::vector<TouchPhase> seen;
    for (int step = 0; step < 12; ++step) {
        tap.BeginStep(0.0, step, 12);
        if (const Touch* t = tap.Find(0)) seen.push_back(t->phase);
    }
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary,
                                             TouchPhase::Stationary, TouchPhase::Stationary,
                                             TouchPhase::Stationary, TouchPhase::Stationary,
                                             TouchPhase::Ended}));
}
