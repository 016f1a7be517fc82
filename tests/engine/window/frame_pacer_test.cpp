// The frame pacer's cadence, on made-up clock readings: frames fall due a
// period apart however late each sleep wakes, and a stall starts afresh.

#include "engine/window/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using engine::FramePacer;
using std::chrono::microseconds;

TEST(FramePacer, FramesFallDueOnAFixedCadenceAndAStallStartsANewOne) {
    FramePacer pacer;
    const FramePacer::Clock::time_point t0{std::chrono::seconds(100)};
    const microseconds period(10000);  // 100 fps
    EXPECT_EQ(pacer.Next(100, t0), t0) << "the first frame waits for nothing";
    // Each frame ends early and each sleep wakes 300 us late: the due times stay on the grid.
    FramePacer::Clock::time_point now = t0;
    for (int frame = 1; frame <= 5; ++frame) {
        now += microseconds(4000);
        EXPECT_EQ(pacer.Next(100, now), t0 + frame * period) << "frame " << frame;
        now = t0 + frame * period + microseconds(300);
    }
    // A frame that ends two periods late is not followed by hurried ones.
    now += 2 * period;
    EXPECT_EQ(pacer.Next(100, now), now);
    EXPECT_EQ(pacer.Next(100, now + microseconds(1000)), now + period);
    // No target: never a wait.
    EXPECT_EQ(pacer.Next(0, now + microseconds(1500)), now + microseconds(1500));
}

}  // namespace
