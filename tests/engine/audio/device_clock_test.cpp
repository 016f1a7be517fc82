#include "engine/audio/device_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace engine;

namespace {

constexpr int kRate = 48000;

// A device that plays at `pace` of real time and asks for each block up to
// `jitter` seconds before or after it is due.
struct Schedule {
    const char* name;
    size_t block;
    double pace;
    double jitter;
};

}  // namespace

TEST(DeviceClock, FollowsAJitteryDeviceCloselyWithoutStallsLeapsOrSteppingBack) {
    const Schedule schedules[] = {
        {"exact 10 ms blocks", 480, 1.0, 0.0},
        {"10 ms blocks, calls 3 ms off", 480, 1.0, 0.003},
        {"slow device, calls 4 ms off", 480, 0.96, 0.004},
        {"fast device, calls 2 ms off", 480, 1.02, 0.002},
        {"100 ms blocks, calls 5 ms off", 4800, 0.985, 0.005},
    };
    for (const Schedule& s : schedules) {
        SCOPED_TRACE(s.name);
        DeviceClock clock({kRate});
        std::mt19937 random(3);
        std::uniform_real_distribution<double> off(-s.jitter, s.jitter);
        const double period = static_cast<double>(s.block) / kRate / s.pace;
        const double begin = 100.0;  // steady time of the first call
        double worst = 0.0, slowest = 1e9, fastest = 0.0, last = 0.0;
        int64_t first = 0;
        double nextCall = begin + off(random);
        for (double now = begin; now < begin + 60.0; now += 0.001) {
            while (now >= nextCall) {
                clock.Block(first, s.block, nextCall);
                first += static_cast<int64_t>(s.block);
                nextCall = begin + static_cast<double>(first) / s.block * period + off(random);
            }
            double frame = clock.FrameAt(now);
            ASSERT_GE(frame, last) << "never backwards at " << now - begin;
            if (now - begin > 10.0) {
                double truth = (now - begin) * s.pace * kRate;
                worst = std::max(worst, std::fabs(frame - truth) / kRate);
                double step = (frame - last) / kRate / 0.001;
                slowest = std::min(slowest, step);
                fastest = std::max(fastest, step);
            }
            last = frame;
        }
        // Off by less than the calls, and over any millisecond it moves at
        // the device's pace give or take a few percent: no stall, no leap.
        EXPECT_LE(worst, std::max(0.001, 0.6 * s.jitter));
        EXPECT_GT(slowest, s.pace * 0.97) << "no stall between calls";
        EXPECT_LT(fastest, s.pace * 1.03) << "no leap at a call";
        EXPECT_NEAR(clock.pace(), s.pace, 0.002);
    }
}
