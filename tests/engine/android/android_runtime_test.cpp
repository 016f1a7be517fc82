/*
 * Checks that messages addressed to a scene object by name are queued by the sender and handed to
 * the object's receivers during a later engine step. The fixture puts one receiver on an object
 * named "CALLBACK" and collects what it hears in a vector. Messages that find no taker are logged
 * and dropped.
 */
#include "engine/android/android_runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

struct Receiver : ComponentOf<Receiver>, MessageReceiver {
    // Points to the fixture's vector and is not owned; it must be set before the first "Say"
    // arrives.
    std::vector<std::string>* heard = nullptr;
    bool ReceiveMessage(std::string_view method, const std::string& text) override {
        // Returning false tells the runtime that the message was not taken, which leads to the
        // "has no receiver for it" warning.
        if (method != "Say") return false;
        heard->push_back(text);
        return true;
    }
};

class AndroidRuntimeTest : public ::testing::Test {
  protected:
    AndroidRuntimeTest() {
        EngineConfig config;
        config.fixedStep = 1.0f / 60.0f;
        engine_ = std::make_unique<Engine>(std::move(config));
        object_ = engine_->scene().CreateObject("CALLBACK");
        object_->AddComponent<Receiver>()->heard = &heard_;
    }
    std::unique_ptr<Engine> engine_;
    GameObject* object_ = nullptr;
    std::vector<std::string> heard_;
};

TEST_F(AndroidRuntimeTest, MessagesFromAnyThreadArriveBetweenFramesInOrder) {
    AndroidRuntime& runtime = engine_->android();
    EXPECT_EQ(engine_->scene().Get<AndroidRuntime>(), &runtime);
    EXPECT_FALSE(runtime.hasActivity());
    runtime.SendMessage("CALLBACK", "Say", "one");
    // Joining at once means the second message is sent after the first and before the step, so the
    // expected order is definite.
    std::thread([&runtime] { runtime.SendMessage("CALLBACK", "Say", "two"); }).join();
    EXPECT_TRUE(heard_.empty()) << "nothing runs inside the sender's call";
    engine_->Step();
    EXPECT_EQ(heard_, (std::vector<std::string>{"one", "two"}));
}

TEST_F(AndroidRuntimeTest, AMessageNobodyTakesIsLoggedAndDropped) {
    struct Case {
        const char* object;
        const char* method;
        const char* logged;
    };
    // The first message finds no object of that name; the second finds the object, but its
    // receiver declines the method.
    for (const Case& c : {Case{"NOBODY", "Say", "no scene object named \"NOBODY\""},
                          Case{"CALLBACK", "Shout", "has no receiver for it"}}) {
        LogCapture log;
        engine_->android().SendMessage(c.object, c.method, "x");
        engine_->Step();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged)) << c.object << "." << c.method;
    }
    EXPECT_TRUE(heard_.empty());
}

TEST_F(AndroidRuntimeTest, AReceiverDestroyedBeforeDeliveryHearsNothing) {
    engine_->android().SendMessage("CALLBACK", "Say", "late");
    Destroy(object_);
    engine_->Step();
    // A further step would reveal a message that was only put off by a frame.
    engine_->Step();
    EXPECT_TRUE(heard_.empty());
}

}  // namespace
