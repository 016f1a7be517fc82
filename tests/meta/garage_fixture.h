#pragma once
// A game context for the garage, shop and reward tests: fresh data and asset
// folders (or the repository's own assets), the asset service and the task
// host in the scene, a fixed frame step and a pinned wall clock that moves
// with game time. A small stand-in for the platform bridge records adverts
// and purchases and answers them as the platform would.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "meta/car/car_manager.h"
#include "meta/shop/shop_manager.h"
#include "platform/bridge_registry.h"
#include "platform/brisol_sdk.h"
#include "platform/sdk_interfaces.h"
#include "support/game_test.h"

namespace garagetest {

inline constexpr int64_t kStartTime = 1'700'000'000;
inline constexpr float kStep = 0.25f;

// One car of a test car list; ids are given 1..N in list order.
struct CarSpec {
    std::string grade = "C";
    int needCard = 10;
    int totalOil = 5;
};

inline std::string CarListJson(const std::vector<CarSpec>& cars) {
    engine::Json list = engine::Json::array();
    for (size_t i = 0; i < cars.size(); ++i) {
        int id = static_cast<int>(i) + 1;
        list.push_back({{"id", id},
                        {"carName", "Car" + std::to_string(id)},
                        {"carLevel", cars[i].grade},
                        {"needCard", cars[i].needCard},
                        {"totalOil", cars[i].totalOil},
                        {"HPBuffs", 3}});
    }
    return list.dump();
}

class FakeBridge : public tempolane::IGoolgeSdk {
  public:
    bool videoFlag = true;
    std::vector<std::string> calls;  // "ShowVideo:<placement>", "Pay:<price>,<id>,<name>,<desc>"
    std::vector<std::pair<std::string, std::vector<tempolane::SdkValue>>> events;
    tempolane::VideoResultListener video;
    std::shared_ptr<tempolane::IOnPayResult> payResult;

    void ShowBanner(tempolane::BannerType) override {}
    void HideBanner() override {}
    bool GetIntersFlag() override { return false; }
    void ShowInters() override {}
    void ShowInters(const std::string&) override {}
    void ShowVideo(const std::string& scene) override { calls.push_back("ShowVideo:" + scene); }
    void ShowVideo() override { calls.push_back("ShowVideo"); }
    bool GetVideoFlag() override { return videoFlag; }
    void Exit() override {}
    bool IsSupportExit() override { return false; }
    void ShuShuDotEvent(const std::string&, const std::string&, const std::string&,
                        tempolane::EventLevel) override {}
    void ShuShuDotEvent(const std::string&, const std::string&, int32_t,
                        tempolane::EventLevel) override {}
    void ShuShuDotEvent(const std::string&, const std::string&, float,
                        tempolane::EventLevel) override {}
    void ShuShuDotEvent(const std::string& name, const std::vector<tempolane::SdkValue>& values,
                        tempolane::EventLevel) override {
        events.emplace_back(name, values);
    }
    void InitializeSdk(tempolane::VideoResultListener v, std::shared_ptr<tempolane::IOnPayResult> p,
                       tempolane::IntersListener) override {
        video = std::move(v);
        payResult = std::move(p);
    }
    void Pay(int32_t price, const std::string& id, const std::string& name,
             const std::string& desc) override {
        calls.push_back("Pay:" + std::to_string(price) + "," + id + "," + name + "," + desc);
    }
    void RequestProductInfo(tempolane::ProductInfoListener) override {}
    void RequestSubscribeStates(tempolane::SubscribeStatesListener, bool) override {}
    void SetUserProperty(const std::vector<tempolane::SdkValue>&) override {}
    void RequestRemoteConfig(tempolane::TextListener) override {}
    std::string GetNetworkCountryIso() override { return ""; }
    tempolane::NetworkType GetNetworkType() override { return tempolane::NetworkType::WIFI; }
};

class GarageTest : public testsupport::GameTest {
  protected:
    GarageTest() { Restart(); }
    ~GarageTest() override {
        context_.reset();
        if (bridgeInstalled_) {
            if (previousBridge_)
                tempolane::BridgeRegistry::Register(tempolane::BrisolSdk::GOOGLE_SDK_CLASS_NAME,
                                                    previousBridge_);
            else
                tempolane::BridgeRegistry::Unregister(tempolane::BrisolSdk::GOOGLE_SDK_CLASS_NAME);
        }
    }

    // The same folders and clock at every start, like the game started again.
    void Configure(engine::EngineConfig& config) override {
        if (assetsDir_) config.assetsDir = *assetsDir_;
        config.fixedStep = kStep;
        config.assetWorkers = 0;
    }
    void Started() override { engine().wallClock().Pin(clock_); }
    // Saves the store, lets `closedSeconds` of wall time pass and starts again.
    void SaveAndRestart(int64_t closedSeconds = 0) {
        store().SaveData();
        clock_ += closedSeconds;
        Restart();
    }
    // Loads the repository's own asset folder from now on.
    void UseShippedAssets() {
        assetsDir_ = std::filesystem::path(TEMPOLANE_ASSETS);
        Restart();
    }

    tempolane::CarManager& cars() { return tempolane::CarManager::Instance(); }
    tempolane::ShopManager& shop() { return tempolane::ShopManager::Instance(); }

    // Whole seconds of play: the frame loop runs and the wall clock keeps pace.
    void RunSeconds(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            clock_ += 1;
            engine().wallClock().Pin(clock_);
            for (int f = 0; f < static_cast<int>(1.0f / kStep); ++f) engine().Step();
        }
    }

    void WriteCars(const std::vector<CarSpec>& list) {
        assets_.Write("Config/CarList.json", CarListJson(list));
    }
    // Loads the car list; returns how often the load reported completion.
    int LoadCars() {
        int finished = 0;
        cars().LoadCarData([&finished] { ++finished; });
        Settle(1);
        return finished;
    }
    int LoadShop() {
        int finished = 0;
        shop().LoadShopData([&finished] { ++finished; });
        Settle(1);
        return finished;
    }

    // Puts the stand-in bridge under the platform's class name and builds the
    // facade on it; call before anything else reaches the facade.
    FakeBridge* InstallBridge() {
        const char* name = tempolane::BrisolSdk::GOOGLE_SDK_CLASS_NAME;
        if (!bridgeInstalled_) previousBridge_ = tempolane::BridgeRegistry::Find(name);
        bridgeInstalled_ = true;
        bridge_ = nullptr;
        tempolane::BridgeRegistry::Register(
            name, [this](bool) -> std::unique_ptr<tempolane::BridgeObject> {
                auto bridge = std::make_unique<FakeBridge>();
                bridge_ = bridge.get();
                return bridge;
            });
        tempolane::BrisolSdk::Instance();
        return bridge_;
    }

    std::optional<std::filesystem::path> assetsDir_;
    int64_t clock_ = kStartTime;

  private:
    bool bridgeInstalled_ = false;
    FakeBridge* bridge_ = nullptr;  // owned by the facade of the current context
    tempolane::BridgeRegistry::Factory previousBridge_;
};

}  // namespace garagetest
