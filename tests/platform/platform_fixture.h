/*
 * Gives tests a game instance that can be destroyed and rebuilt over the same data, and a bridge
 * whose calls can be inspected. ScopedBridgeClass swaps the factory registered under a class name,
 * so that a lookup of that name in BridgeRegistry finds the test's factory. FakeBridge logs
 * commands and events in public lists and stores some of the callbacks it is given, which a test
 * then invokes itself.
 */
#pragma once
// A game context on a fresh data folder (real preference files), stepped at a
// fixed rate, and a stand-in for the native platform bridge that records what
// the facade asks of it and lets a test answer as the platform would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_instance.h"
#include "platform/bridge_registry.h"
#include "platform/sdk_interfaces.h"
#include "support/temp_dir.h"

namespace platformtest {

// One step is 1/60 s, so Step(60) advances the game by one second.
inline constexpr float kStep = 1.0f / 60.0f;

class PlatformTest : public ::testing::Test {
  protected:
    PlatformTest() { Restart(); }

    // A new context on the same data folder, like the game started again.
    void Restart() {
        // Destroys the old instance before building the new one. Assigning over it would construct
        // the second while the first was still using the same folder.
        context_.reset();
        engine::EngineConfig config;
        config.dataDir = data_.path();
        config.fixedStep = kStep;
        context_ = std::make_unique<tempolane::GameInstance>(std::move(config));
    }
    engine::Engine& engine() { return context_->engine(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine().Step();
    }

    // Declared before context_ so that it is destroyed after it: the folder outlasts the game that
    // uses it.
    testsupport::TempDir data_;
    std::unique_ptr<tempolane::GameInstance> context_;
};

// Puts a factory under a class name for one test and restores what was there.
class ScopedBridgeClass {
  public:
    // previous_ is read before Register replaces the entry. name_ is declared first, so it is
    // already set when Find uses it; the name parameter has been moved from by then.
    ScopedBridgeClass(std::string name, tempolane::BridgeRegistry::Factory factory)
        : name_(std::move(name)), previous_(tempolane::BridgeRegistry::Find(name_)) {
        tempolane::BridgeRegistry::Register(name_, std::move(factory));
    }
    // An empty previous_ means the name was not registered before, so it is removed again. Nested
    // scopes on one name must end in reverse order, since each restores what it found.
    ~ScopedBridgeClass() {
        if (previous_)
            tempolane::BridgeRegistry::Register(name_, previous_);
        else
            tempolane::BridgeRegistry::Unregister(name_);
    }
    ScopedBridgeClass(const ScopedBridgeClass&) = delete;
    ScopedBridgeClass& operator=(const ScopedBridgeClass&) = delete;

  private:
    std::string name_;
    tempolane::BridgeRegistry::Factory previous_;
};

class FakeBridge : public tempolane::IGoolgeSdk {
  public:
    using SdkValue = tempolane::SdkValue;
    using EventLevel = tempolane::EventLevel;

    struct Event {
        std::string name;
        std::vector<SdkValue> values;
        EventLevel level;
    };

    explicit FakeBridge(bool sdkOn) : sdkOn(sdkOn) {}

    bool sdkOn;
    // Answers given by the getters below; a test may change them between calls.
    bool videoFlag = true;
    bool intersFlag = true;
    tempolane::NetworkType networkType = tempolane::NetworkType::_4G;
    // Kept in call order across methods. An overload without a scene adds the bare name, so
    // ShowVideo() gives "ShowVideo" while ShowVideo("") gives "ShowVideo:".
    std::vector<std::string> calls;  // "Name" or "Name:argument"
    std::vector<Event> events;
    std::vector<std::vector<SdkValue>> userProperties;
    // What InitializeSdk and RequestRemoteConfig handed over, to answer through.
    tempolane::VideoResultListener video;
    std::shared_ptr<tempolane::IOnPayResult> payResult;
    tempolane::IntersListener inters;
    tempolane::TextListener remoteConfig;

    void ShowBanner(tempolane::BannerType type) override {
        calls.push_back("ShowBanner:" + std::to_string(static_cast<int>(type)));
    }
    void HideBanner() override { calls.push_back("HideBanner"); }
    bool GetIntersFlag() override { return intersFlag; }
    void ShowInters() override { calls.push_back("ShowInters"); }
    void ShowInters(const std::string& scene) override { calls.push_back("ShowInters:" + scene); }
    void ShowVideo(const std::string& scene) override { calls.push_back("ShowVideo:" + scene); }
    void ShowVideo() override { calls.push_back("ShowVideo"); }
    bool GetVideoFlag() override { return videoFlag; }
    void Exit() override { calls.push_back("Exit"); }
    bool IsSupportExit() override { return false; }
    void ShuShuDotEvent(const std::string& name, const std::string& data, const std::string& value,
                        EventLevel level) override {
        // data and value become a two-element list, so a single value and a list of values are
        // recorded in the same shape.
        events.push_back({name, {data, value}, level});
    }
    void ShuShuDotEvent(const std::string& name, const std::string& data, int32_t value,
                        EventLevel level) override {
        events.push_back({name, {data, value}, level});
    }
    void ShuShuDotEvent(const std::string& name, const std::string& data, float value,
                        EventLevel level) override {
        events.push_back({name, {data, value}, level});
    }
    void ShuShuDotEvent(const std::string& name, const std::vector<SdkValue>& values,
                        EventLevel level) override {
        events.push_back({name, values, level});
    }
    void InitializeSdk(tempolane::VideoResultListener v, std::shared_ptr<tempolane::IOnPayResult> p,
                       tempolane::IntersListener i) override {
        // A later call replaces the listeners kept from an earlier one.
        video = std::move(v);
        payResult = std::move(p);
        inters = std::move(i);
    }
    void Pay(int32_t price, const std::string& id, const std::string& name,
             const std::string& desc) override {
        // Pay(5, "a", "b", "c") is recorded as "Pay:5,a,b,c".
        calls.push_back("Pay:" + std::to_string(price) + "," + id + "," + name + "," + desc);
    }
    // The listener is unnamed and dropped, so a test sees the request but cannot answer it.
    void RequestProductInfo(tempolane::ProductInfoListener) override {
        calls.push_back("RequestProductInfo");
    }
    void RequestSubscribeStates(tempolane::SubscribeStatesListener, bool requestNew) override {
        // The std::string is needed because both operands of + would otherwise be plain character
        // pointers.
        calls.push_back(std::string("RequestSubscribeStates:") + (requestNew ? "new" : "cached"));
    }
    void SetUserProperty(const std::vector<SdkValue>& data) override {
        userProperties.push_back(data);
    }
    void RequestRemoteConfig(tempolane::TextListener callback) override {
        remoteConfig = std::move(callback);
    }
    std::string GetNetworkCountryIso() override { return "BR"; }
    tempolane::NetworkType GetNetworkType() override { return networkType; }
};

}  // namespace platformtest
