/*
 * Exercises a Signal whose listener list changes under it: through an owner's destruction, through
 * listeners that connect, disconnect or fire again mid-run, through one that destroys the signal,
 * and through one that throws. Listeners append to a local vector or bump a counter, so the order
 * and number of calls can be compared afterwards.
 */
#include "engine/scene/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/scene/scene.h"

using engine::Signal;

namespace {

TEST(SignalTest, ListenersOfADestroyedOwnerAreSkippedAndDropped) {
    engine::Scene scene;
    engine::GameObject* owner = scene.CreateObject("Owner");
    Signal<int> signal;
    std::vector<std::string> calls;
    signal.Connect([&](int v) { calls.push_back("free " + std::to_string(v)); });
    signal.Connect(owner, [&](int v) { calls.push_back("owned " + std::to_string(v)); });
    signal(1);
    scene.Destroy(owner);
    // Without an engine stepping, the deferred destroy has to be carried out by hand.
    scene.FlushDestroyed();
    signal(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"free 1", "owned 1", "free 2"}));
    EXPECT_EQ(signal.listenerCount(), 1u);

    // A copy (a cloned widget) starts without listeners.
    Signal<int> copy(signal);
    EXPECT_EQ(copy.listenerCount(), 0u);
}

TEST(SignalTest, ListenersMayChangeTheListWhileItRuns) {
    Signal<> signal;
    std::vector<std::string> calls;
    // Declared ahead so the first listener can capture it by reference; Connect fills it in before
    // the signal runs.
    engine::ConnectionId second = 0;
    signal.Connect([&] {
        calls.push_back("first");
        signal.Disconnect(second);
        signal.Connect([&] { calls.push_back("late"); });
    });
    second = signal.Connect([&] { calls.push_back("second"); });
    signal();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << "removed: skipped; added: next time";
    calls.clear();
    signal.DisconnectAll();
    signal();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(signal.Disconnect(second));
}

TEST(SignalTest, ANestedRunAndRemovalsInItLeaveTheOuterRunWhole) {
    Signal<int> signal;
    std::vector<std::string> calls;
    engine::ConnectionId self = 0;
    engine::ConnectionId last = 0;
    self = signal.Connect([&](int depth) {
        calls.push_back("first " + std::to_string(depth));
        // Should the removal of self not hold, this keeps the nested run from recursing for ever.
        if (depth > 0) return;
        signal.Disconnect(self);
        signal(1);  // runs the others, not this one any more
        signal.Disconnect(last);
    });
    signal.Connect([&](int depth) { calls.push_back("second " + std::to_string(depth)); });
    last = signal.Connect([&](int depth) { calls.push_back("last " + std::to_string(depth)); });
    signal(0);
    // The nested run finishes first (second 1, last 1). Then last is removed, so the outer run
    // goes on with second 0 and skips it.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 0", "second 1", "last 1", "second 0"}));
    EXPECT_EQ(signal.listenerCount(), 1u);
    calls.clear();
    signal(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 0"}));
}

TEST(SignalTest, AListenerMayDestroyTheSignalItRunsIn) {
    auto signal = std::make_unique<Signal<>>();
    int later = 0;
    std::string kept = "captured state outlives the call";
    std::string seen;
    signal->Connect([&, kept] {
        // Destroys the signal in the middle of its own call. The next line reads a by-value
        // capture, so the running callable must stay alive until it returns.
        signal.reset();
        seen = kept;  // its own captures are still there
    });
    signal->Connect([&] { ++later; });
    (*signal)();
    EXPECT_EQ(signal, nullptr);
    EXPECT_EQ(seen, kept);
    EXPECT_EQ(later, 0) << "a destroyed signal calls no one else";
}

TEST(SignalTest, AThrowingListenerIsLoggedAndTheRestStillRun) {
    engine::LogCapture log;
    Signal<> signal;
    int after = 0;
    signal.Connect([] { throw std::runtime_error("bad listener"); });
    signal.Connect([&] { ++after; });
    // The exception must not leave this call: its message goes to the log and the next listener
    // runs.
    signal();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad listener"));
}

}  // namespace
