/*
 * Checks how named events find their listeners: a dispatch goes to the listeners registered under
 * the same name for the same argument type, in the order they were added. Listeners can be removed
 * by id, or drop out when the object that owns them is destroyed. Lists may change and listeners
 * may throw while a dispatch runs, and the remaining listeners must still be served. Callbacks
 * write to locals of the test, which the checks then compare.
 */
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

    // Removing the last listener makes the event unknown again, so the dispatch that follows warns
    // instead of passing in silence.
    auto id = EventManager::AddListener("updateNote", [] {});
    EventManager::RemoveListener("updateNote", id);
    EventManager::Dispatch("updateNote");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "当前事件系统不包含该事件:updateNote"));
}

TEST_F(EventManagerTest, ListenersChangedDuringADispatchDoNotBreakIt) {
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference: the id is filled in
    // further down, before the dispatch reads it.
    tempolane::ListenerId second = 0;
    EventManager::AddListener<tempolane::GameEventArgs>(
        tempolane::events::kGameEvent, [&](const auto& args) {
            calls.push_back("first " + std::get<std::string>(args[0]));
            // The second listener has not had its turn yet, so the running dispatch must notice
            // the removal.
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
    // Lets the destruction take effect before the event is sent again.
    engine().Step();
    EventManager::Dispatch("updateCoin");
    EXPECT_EQ(calls, 1);
}

TEST_F(EventManagerTest, ATextArgumentReachesTheTextListenersWhateverItsSpelling) {
    std::vector<std::string> heard;
    EventManager::AddListener<std::string>("buyFinished",
                                           [&](const std::string& id) { heard.push_back(id); });
    engine::LogCapture log;
    // A literal, a string_view and a char pointer have three different C++ types; all must arrive
    // as the std::string that the listener registered for.
    EventManager::Dispatch("buyFinished", "iap.coin1");
    EventManager::Dispatch("buyFinished", std::string_view("iap.coin2"));
    const char* pointer = "iap.coin3";
    EventManager::Dispatch("buyFinished", pointer);
    EXPECT_EQ(heard, (std::vector<std::string>{"iap.coin1", "iap.coin2", "iap.coin3"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);

    EventManager::Dispatch("buyFinished", 42);
    EventManager::Dispatch("buyFinished", 43);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << "warned once per event and type";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no listener of \"buyFinished\" takes"));
}

TEST_F(EventManagerTest, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    int after = 0;
    // The throwing listener is added first, so the count in the second proves that the dispatch
    // went on after the exception.
    EventManager::AddListener("updateNote", [] { throw std::runtime_error("broken bar"); });
    EventManager::AddListener("updateNote", [&] { ++after; });
    engine::LogCapture log;
    EventManager::Dispatch("updateNote");
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken bar"));
}
