#include "core/event_manager.h"

#include "core/event_text.h"
#include "core_fixture.h"
#include "engine/log/log.h"

using tempolane::EventManager;

namespace {
using EventManagerTest = coretest::CoreTest;
}

TEST_F(EventManagerTest, ADispatchReachesOnlyListenersOfItsKindInOrder) {
    std::vector<std::string> calls;
    EventManager::AddListener("updateCoin", [&] { calls.push_back("plain 1"); });
    EventManager::AddListener<std::string>(
        "updateCoin", [&](const std::string& s) { calls.push_back("text " + s); });
    EventManager::AddListener("updateCoin", [&] { calls.push_back("plain 2"); });
    EventManager::Dispatch("updateCoin");
    EXPECT_EQ(calls, (std::vector<std::string>{"plain 1", "plain 2"}));

    calls.clear();
    EventManager::Dispatch<std::string>("updateCoin", "iap.coin1");
    EXPECT_EQ(calls, (std::vector<std::string>{"text iap.coin1"}));
}

TEST_F(EventManagerTest, UnknownEventsAndTheLastRemovalAreWarned) {
    engine::LogCapture log;
    EventManager::RemoveListener("updateNote", 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "当前系统未注册该事件:updateNote"));

    auto id = EventManager::AddListener("updateNote", [] {});
    EventManager::RemoveListener("updateNote", id);
    EventManager::Dispatch("updateNote");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "当前事件系统不包含该事件:updateNote"));
}

TEST_F(EventManagerTest, ListenersChangedDuringADispatchDoNotBreakIt) {
    std::vector<std::string> calls;
    tempolane::ListenerId second = 0;
    EventManager::AddListener<tempolane::GameEventArgs>(
        tempolane::events::kGameEvent, [&](const auto& args) {
            calls.push_back("first " + std::get<std::string>(args[0]));
            EventManager::RemoveListener(tempolane::events::kGameEvent, second);
            for (int i = 0; i < 100; ++i)  // enough to move the list in memory
                EventManager::AddListener<tempolane::GameEventArgs>(
                    tempolane::events::kGameEvent, [&](const auto&) { calls.push_back("new"); });
        });
    second = EventManager::AddListener<tempolane::GameEventArgs>(
        tempolane::events::kGameEvent, [&](const auto&) { calls.push_back("second"); });
    EventManager::Dispatch(tempolane::events::kGameEvent,
                           tempolane::GameEventArgs{std::string("Hit")});
    EXPECT_EQ(calls, (std::vector<std::string>{"first Hit"}))
        << "removed: skipped; added: next time";
}

TEST_F(EventManagerTest, AListenerOwnedByADestroyedObjectIsDropped) {
    auto* owner = engine().scene().CreateObject("Bar");
    int calls = 0;
    EventManager::AddListener(
        "updateCoin", [&] { ++calls; }, owner);
    EventManager::Dispatch("updateCoin");
    engine::Destroy(owner);
    engine().Step();
    EventManager::Dispatch("updateCoin");
    EXPECT_EQ(calls, 1);
}
