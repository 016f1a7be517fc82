/*
 * Drives the engine's clock, random numbers and main-thread queue directly, without building an
 * Engine. The clock tests pass frame lengths to BeginFrame by hand, after setting the step, scale
 * or catch-up that frame should use, and then read the result or walk on with NextStep. Where real
 * time matters, they sleep briefly and check one-sided bounds, so a slow machine does not fail
 * them. The queue tests post jobs first and look at their effects only after Drain has run them on
 * the test's own thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/engine.h"

using namespace engine;

TEST(TimeTest, FixedStepIgnoresTheWallClockAndScaleScalesIt) {
    Time time;
    time.SetFixedStep(1.0f / 120.0f);
    time.BeginFrame(5.0f);
    EXPECT_FLOAT_EQ(time.deltaTime(), 1.0f / 120.0f);
    time.SetTimeScale(0.5f);
    time.BeginFrame(0.0f);
    EXPECT_FLOAT_EQ(time.deltaTime(), 1.0f / 240.0f);
    EXPECT_FLOAT_EQ(time.unscaledDeltaTime(), 1.0f / 120.0f);
    // The scale was set after the first frame began, so only the second is halved: 1/120 + 1/240 =
    // 0.0125 s.
    EXPECT_NEAR(time.time(), 1.0 / 120 + 1.0 / 240, 1e-9);
    EXPECT_EQ(time.frameCount(), 2u);

    Time wall;
    wall.BeginFrame(3.0f);
    EXPECT_EQ(wall.steps(), Time::kMaxSteps) << "a stall is capped";
    EXPECT_FLOAT_EQ(wall.deltaTime() * static_cast<float>(wall.steps()), Time::kMaxFrame);
}

// A frame longer than the longest step runs in even steps of at most 1/120 s,
// and the time stands at the end of each; from 120 fps up a frame is one step.
TEST(TimeTest, ALongFrameRunsInEvenStepsAndAShortOneInOne) {
    struct Case {
        float frame;
        float catchUp;
        int steps;
    };
    // Catch-up is added to the frame before it is split. For example, 1/120 + 0.02 s is 3.4 steps
    // of 1/120 s, rounded up to 4. The last row shows the cap: 0.5 s still gets 12 steps, so each
    // grows to about 0.042 s.
    const Case cases[] = {
        {1.0f / 1000.0f, 0.0f, 1}, {1.0f / 240.0f, 0.0f, 1}, {1.0f / 120.0f, 0.0f, 1},
        {1.0f / 100.0f, 0.0f, 2},  {1.0f / 60.0f, 0.0f, 2},  {1.0f / 30.0f, 0.0f, 4},
        {0.1f, 0.0f, 12},          {1.0f / 120.0f, 0.02f, 4}, {0.1f, 0.4f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + " s, catching up " + std::to_string(c.catchUp));
        Time time;
        time.SetFixedStep(c.frame);
        time.AddCatchUp(c.catchUp);
        time.BeginFrame(0.0f);
        EXPECT_EQ(time.steps(), c.steps);
        const float step = (c.frame + c.catchUp) / static_cast<float>(c.steps);
        // BeginFrame has already opened the first step, so the count starts at 1 and goes up only
        // when NextStep grants another.
        int ran = 1;
        do {
            EXPECT_EQ(time.step(), ran - 1);
            EXPECT_FLOAT_EQ(time.deltaTime(), step);
            EXPECT_NEAR(time.time(), static_cast<double>(step) * ran, 1e-6);
        } while (time.NextStep() && ++ran);
        EXPECT_EQ(ran, c.steps);
        EXPECT_EQ(time.stepCount(), static_cast<uint64_t>(c.steps));
        EXPECT_EQ(time.frameCount(), 1u);
    }
}

// The level reads its song this far into a frame; a fixed step must keep runs reproducible.
TEST(TimeTest, SecondsIntoAFrameAreWallTimeExceptUnderAFixedStep) {
    Time wall;
    wall.BeginFrame(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    double into = wall.secondsIntoFrame();
    // sleep_for waits at least the time asked, so the lower bound holds however late the thread
    // wakes.
    EXPECT_GE(into, 0.003);
    wall.BeginFrame(0.01f);
    EXPECT_LT(wall.secondsIntoFrame(), into) << "a new frame starts from its own beginning";

    Time fixed;
    fixed.SetFixedStep(1.0f / 120.0f);
    fixed.BeginFrame(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(fixed.secondsIntoFrame(), 0.0);
}

TEST(RandomTest, SameSeedSameDrawsAndBothEndsReachable) {
    Random a(42), b(42), c(43);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 50; ++i) {
        da.push_back(a.Range(0, 1000));
        db.push_back(b.Range(0, 1000));
        dc.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);

    std::set<int> seen;
    // The bounds are given in reverse and both count as results. With three values and 200 draws a
    // miss is very unlikely, and the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 200; ++i) seen.insert(a.Range(3, 1));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(a.Range(7, 7), 7);
    EXPECT_FLOAT_EQ(a.Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        float f = a.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    // The width of this range does not fit in an int, and its 2^32 values do not fit in a 32-bit
    // count. It checks that such a draw works and repeats for equal seeds.
    EXPECT_EQ(Random(1).Range(INT32_MIN, INT32_MAX), Random(1).Range(INT32_MIN, INT32_MAX));
}

TEST(MainThreadQueueTest, WorkPostedByWorkersRunsOnTheDrainingThread) {
    MainThreadQueue queue;
    std::thread::id ranOn;
    int count = 0;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            queue.Post([&] {
                ++count;
                ranOn = std::this_thread::get_id();
            });
    });
    // Joining first means the worker has finished posting and nothing else touches count, so the
    // zero below shows that Post alone runs no job.
    worker.join();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(queue.Drain(), 100u);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // The outer job posts the inner one from inside Drain. If a drain also took new work, a job
    // that keeps reposting itself would never let it end.
    queue.Post([&] { queue.Post([&] { ++count; }); });
    queue.Drain();
    EXPECT_EQ(count, 100) << "work posted while draining waits for the next drain";
    queue.Drain();
    EXPECT_EQ(count, 101);
}

TEST(MainThreadQueueTest, AJobThatThrowsIsLoggedAndTheRestOfTheBatchRuns) {
    MainThreadQueue queue;
    int ran = 0;
    queue.Post([&] { ++ran; });
    queue.Post([] { throw std::runtime_error("decode failed"); });
    queue.Post([&] { ++ran; });
    LogCapture log;
    // Drain counts the jobs it took, including the one that threw, so it returns 3 although only 2
    // reached their increment.
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "decode failed"));
}
