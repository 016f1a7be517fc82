/*
 * Exercises the helper functions and the coroutine host on an engine that the tests step by hand,
 * so delays are counted in steps and not in real time.
 */
#include "core/utils.h"

#include "core_fixture.h"
#include "engine/log/log.h"

using tempolane::Utils;

namespace {
using UtilsTest = coretest::CoreTest;
}

TEST_F(UtilsTest, WeightedPickReturnsTheFirstElementWhoseRunningSumReachesTheDraw) {
    const std::vector<std::string> list{"a", "b", "c"};
    const std::vector<float> weights{1, 0, 3};
    struct Case {
        float draw;
        std::optional<std::string> expected;
    };
    // The running sums are 1, 1 and 4. A draw of 1.0 is reached by "a", 1.5 first by "c", and 4.5
    // by none. "b" adds nothing, so "a" reaches every draw that "b" would.
    const Case cases[] = {{0.0f, "a"}, {1.0f, "a"}, {1.5f, "c"}, {4.0f, "c"}, {4.5f, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(Utils::PickByWeight(list, weights, c.draw), c.expected) << c.draw;
    EXPECT_EQ(Utils::PickByWeight(std::vector<int>{}, {}, 0.0f), std::nullopt);
    EXPECT_EQ(Utils::RandomGetListByWeight(std::vector<int>{}, {}), std::nullopt);

    std::set<std::string> seen;
    // The result can be dereferenced because the list is not empty. "a" holds a quarter of the
    // weight, so 200 fair draws would practically never miss it.
    for (int i = 0; i < 200; ++i) seen.insert(*Utils::RandomGetListByWeight(list, weights));
    EXPECT_EQ(seen, (std::set<std::string>{"a", "c"}));
}

TEST_F(UtilsTest, ClockDelayAndVibration) {
    engine().wallClock().Pin(86400);
    EXPECT_EQ(Utils::GetNowTime(), 86400) << "1970-01-02 00:00:00 UTC";

    auto* owner =
        engine().scene().CreateObject("Owner")->AddComponent<tempolane::CoroutineManager>();
    bool ran = false;
    Utils::WaitForSeconds(owner, 0.5f, [&] { ran = true; });
    Utils::WaitForSeconds(owner, 0.1f, nullptr);  // no action is fine
    // At 60 steps a second, 29 steps stay short of 0.5 s and the two further ones pass it.
    for (int i = 0; i < 29; ++i) engine().Step();
    EXPECT_FALSE(ran);
    for (int i = 0; i < 2; ++i) engine().Step();
    EXPECT_TRUE(ran);

    Utils::Vibrate(200);
    EXPECT_EQ(engine().device().vibrationCount(), 1);
}

TEST_F(UtilsTest, TheTaskHostRunsAndStopsRoutines) {
    auto* host = tempolane::CoroutineManager::Instance();
    ASSERT_NE(host, nullptr);
    int ticks = 0;
    // The numbers are the first delay and the repeat interval; an interval of 0, as below, means a
    // single run. Three ticks plus 100 give 103.
    auto handle = host->StartCoroutine({0.0f, 1.0f, [&] { ++ticks; }});
    host->StartCoroutine({0.5f, 0.0f, [&] { ticks += 100; }});
    for (int i = 0; i < 121; ++i) engine().Step();
    EXPECT_EQ(ticks, 103) << "ticks at 0, 1 and 2 s, and the one-shot";
    host->StopCoroutine(handle);
    for (int i = 0; i < 120; ++i) engine().Step();
    EXPECT_EQ(ticks, 103);
    // Due at once but stopped before a step, so a count still at 103 shows that starting a routine
    // does not run its action.
    host->StartCoroutine({0.0f, 1.0f, [&] { ++ticks; }});
    host->StopAllCoroutines();
    engine().Step();
    EXPECT_EQ(ticks, 103);
}

// A level vibrates at every hit; a device without a vibrator says so once.
TEST_F(UtilsTest, AMissingVibratorIsLoggedOnceNotAtEveryVibration) {
    engine::LogCapture log;
    for (int i = 0; i < 150; ++i) Utils::Vibrate(50);
    EXPECT_EQ(engine().device().vibrationCount(), 150);
    size_t said = 0;
    // The comparison adds 1 for a matching line and 0 otherwise.
    for (const engine::LogLine& line : log.Lines())
        said += line.text.find("no vibrator") != std::string::npos;
    EXPECT_EQ(said, 1u);
}
