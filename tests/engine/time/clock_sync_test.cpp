#include "engine/time/clock_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "engine/time/time.h"

using namespace engine;

namespace {

// A game loop on a jittery frame clock beside a sound device whose clock runs
// at its own rate; the game clock's frame time goes through engine::Time,
// clamped like a real frame, with the sync's corrections.
struct Loop {
    explicit Loop(double rate) : deviceRate(rate) {}
    double deviceRate;  // device seconds per wall second
    double wall = 0.0;
    double clock = 0.0;  // the game clock, summed from frame times
    std::mt19937 jitter{11};
    Time time;
    ClockSync sync;
    double worst = 0.0;         // |clock - song| once settled
    double smallestStep = 1.0;  // the least the clock moved in a frame

    double Song() const {
        // Where the listener is in the song (time 0 of the song is wall time 0).
        return 1.0 + (wall - 1.0) * deviceRate;
    }
    void Frame(double wallSeconds, bool measure) {
        wall += wallSeconds;
        time.BeginFrame(static_cast<float>(wallSeconds));
        do {
            clock += time.deltaTime();
            smallestStep = std::min(smallestStep, static_cast<double>(time.deltaTime()));
            // A step before the frame's last stands earlier by the steps to come.
            const double song = Song() - (time.steps() - 1 - time.step()) * time.deltaTime();
            ClockSync::Correction c = sync.Follow(clock, song, time.deltaTime());
            time.SetRateTrim(c.rate);
            time.AddCatchUp(c.catchUp);
            if (measure) worst = std::max(worst, std::fabs(clock - song));
        } while (time.NextStep());
    }
    void Run(double seconds, bool measure) {
        std::uniform_real_distribution<double> frame(0.004, 0.013);
        double end = wall + seconds;
        while (wall < end) Frame(frame(jitter), measure);
    }
};

}  // namespace

TEST(ClockSync, StaysWithinFiveMillisecondsOfADriftingSongOnAJitteryFrameClock) {
    for (double rate : {1.0, 0.96, 1.02}) {
        SCOPED_TRACE(rate);
        Loop loop{rate};
        loop.wall = loop.clock = 1.0;
        loop.Run(1.0, false);
        loop.Run(120.0, true);
        EXPECT_LE(loop.worst, 0.005);
        EXPECT_GT(loop.smallestStep, 0.0) << "the clock never stands still or steps back";
        ClockSync::Drift drift = loop.sync.drift();
        EXPECT_GT(drift.frames, 10000u);
        EXPECT_LE(drift.p99, 0.005);
    }
}

TEST(ClockSync, AStallOfTheGameSnapsTheClockForwardAndALongStallOfTheSongMovesTheSong) {
    Loop loop{1.0};
    loop.wall = loop.clock = 1.0;
    loop.Run(2.0, false);
    // 160 ms without a frame: the frame time stops at 100 ms, 60 ms short of the song.
    loop.Frame(0.16, false);
    EXPECT_NEAR(loop.Song() - loop.clock, 0.06, 1e-3);
    loop.Frame(0.008, false);
    EXPECT_LE(std::fabs(loop.Song() - loop.clock), 0.002)
        << "one frame later the clock has caught up";

    // The song falls 40 ms behind (a device hiccup): the clock slows, never jumps back.
    loop.clock += 0.04;
    double before = loop.clock;
    loop.Frame(0.008, false);
    EXPECT_GT(loop.clock, before);
    loop.Run(1.5, false);
    EXPECT_LE(std::fabs(loop.Song() - loop.clock), 0.001);

    // 60 ms behind, the song is moved to the clock rather than waited for.
    ClockSync::Correction c = loop.sync.Follow(loop.clock, loop.clock - 0.06, 0.008);
    EXPECT_TRUE(c.moveSong);
    EXPECT_EQ(c.catchUp, 0.0f);
    EXPECT_FALSE(loop.sync.Follow(loop.clock, loop.clock - 0.03, 0.008).moveSong);
}

TEST(ClockSync, AnExactClockIsLeftBitForBitAlone) {
    ClockSync sync;
    Time time;
    time.SetFixedStep(1.0f / 120.0f);
    double clock = 0.0, song = 0.0;
    for (int frame = 0; frame < 2000; ++frame) {
        time.BeginFrame(0.0f);
        EXPECT_EQ(time.deltaTime(), 1.0f / 120.0f);
        clock += time.deltaTime();
        song += time.deltaTime();
        ClockSync::Correction c = sync.Follow(clock, song, time.deltaTime());
        EXPECT_EQ(c.rate, 1.0f);
        EXPECT_EQ(c.catchUp, 0.0f);
        time.SetRateTrim(c.rate);
        time.AddCatchUp(c.catchUp);
    }
    EXPECT_EQ(sync.drift().max, 0.0);
}

TEST(ClockSync, TheDriftLogKeepsTheMaxExactlyAndTheP99ToATenthOfAMillisecond) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> drifts;  // how many frames strayed how far
        double max;
        double p99;
    };
    const Case cases[] = {
        {"steady", {{1000, 0.0012}}, 0.0012, 0.0012},
        {"a few spikes above the p99", {{995, 0.00105}, {5, 0.03}}, 0.03, 0.0011},
        {"the spikes are the p99", {{980, 0.001}, {20, 0.02}}, 0.02, 0.02},
        {"a stall past the histogram", {{10, 0.0}, {1, 0.25}}, 0.25, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockSync sync;
        sync.Follow(0.0, 0.5, 0.008);  // from an earlier song: Reset forgets it
        sync.Reset();
        size_t frames = 0;
        for (const auto& [count, drift] : c.drifts)
            for (int i = 0; i < count; ++i, ++frames) sync.Follow(10.0, 10.0 - drift, 0.008);
        const ClockSync::Drift drift = sync.drift();
        EXPECT_EQ(drift.frames, frames);
        EXPECT_NEAR(drift.max, c.max, 1e-12);
        EXPECT_NEAR(drift.p99, c.p99, 1e-9);
    }
}
