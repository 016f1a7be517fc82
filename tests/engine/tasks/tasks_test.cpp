/*
 * Checks delayed and repeating callbacks by stepping a whole engine and counting how often each
 * callback ran. The step is fixed at 0.1 s, so a delay in seconds falls on a known frame and no
 * result depends on the wall clock. Most tasks hang on a component of a host object, and the tests
 * cut that tie by destroying the object, disabling the component or stopping the tasks.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine.h"

using namespace engine;

namespace {

struct Owner : ComponentOf<Owner> {};

class Tasks : public ::testing::Test {
  protected:
    Tasks() : engine_(Config()) {
        owner_ = engine_.scene().CreateObject("Host")->AddComponent<Owner>();
    }
    static EngineConfig Config() {
        EngineConfig config;
        config.fixedStep = 0.1f;
        return config;
    }
    void StepFrames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step();
    }
    Engine engine_;
    Owner* owner_;
};

}  // namespace

TEST_F(Tasks, OneShotRunsOnceWhenItsGameTimeHasPassed) {
    int runs = 0;
    // Game time is 0.2 s after two steps and 0.3 s after three, so a delay of 0.25 s first counts
    // as passed on the third.
    engine_.tasks().After(owner_, 0.25f, [&] { ++runs; });
    StepFrames(2);
    EXPECT_EQ(runs, 0);
    StepFrames(1);
    EXPECT_EQ(runs, 1);
    StepFrames(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(Tasks, RepeatingTaskKeepsItsIntervalAndFollowsTheTimeScale) {
    std::vector<double> times;
    // The last argument is the wait before the first run, apart from the interval: runs fall at
    // 0.1, 0.3 and 0.5 s, three within five frames.
    engine_.tasks().Every(
        owner_, 0.2f, [&] { times.push_back(engine_.time().time()); }, 0.1f);
    StepFrames(5);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.1, 1e-6);
    EXPECT_NEAR(times[2], 0.5, 1e-6);

    engine_.time().SetTimeScale(0.0f);
    StepFrames(10);
    EXPECT_EQ(times.size(), 3u) << "game time stands still";
}

TEST_F(Tasks, TasksDieWithTheirOwner) {
    int runs = 0;
    engine_.tasks().After(owner_, 0.25f, [&] { ++runs; });
    Destroy(owner_->gameObject());
    StepFrames(3);
    EXPECT_EQ(runs, 0) << "destroyed before it was due";

    auto* second = engine_.scene().CreateObject("Second")->AddComponent<Owner>();
    engine_.tasks().Every(second, 0.1f, [&] { ++runs; });
    second->SetEnabled(false);
    second->SetEnabled(true);
    StepFrames(3);
    EXPECT_EQ(runs, 0) << "disabling stops its tasks for good";
}

TEST_F(Tasks, StopOneOrAllAndStartFromInsideATask) {
    int a = 0, b = 0, nested = 0;
    TaskId first = engine_.tasks().Every(owner_, 0.1f, [&] { ++a; });
    engine_.tasks().Every(owner_, 0.1f, [&] {
        ++b;
        engine_.tasks().After(owner_, 0.0f, [&] { ++nested; });
    });
    StepFrames(1);
    EXPECT_EQ(nested, 0) << "a task started by a task waits for the next frame";
    engine_.tasks().Stop(first);
    StepFrames(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(nested, 1);
    // The second run of the repeating task has just queued another nested task, so one is still
    // pending here.
    engine_.tasks().StopAll(owner_);
    StepFrames(3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(nested, 1) << "the nested task started by the second run was stopped too";
}

TEST_F(Tasks, OwnerlessTaskBelongsToTheEngine) {
    bool ran = false;
    engine_.tasks().After(nullptr, 0.1f, [&] { ran = true; });
    StepFrames(1);
    EXPECT_TRUE(ran);
}

TEST_F(Tasks, ATaskThatThrowsIsLoggedAndTheOthersDueStillRun) {
    int ran = 0;
    engine_.tasks().After(owner_, 0.1f, [] { throw std::runtime_error("task broke"); });
    engine_.tasks().After(owner_, 0.1f, [&] { ++ran; });
    // The capture has to exist before the step in which the task throws.
    LogCapture log;
    StepFrames(2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "task broke"));
}
