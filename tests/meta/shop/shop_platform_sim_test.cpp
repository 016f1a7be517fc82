// The shop inside the simulated host activity: a video product waits for the
// advert to end as the library reports it, and a store purchase is granted
// once, through the bus, when the simulated store answers.
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "garage_fixture.h"
#include "platform/android_bridge.h"
#include "platform/simulated_host_activity.h"

namespace {

using tempolane::PlatformSimConfig;
using tempolane::ProductData;

// Product 0 is the store purchase and product 1 the video one, told apart by buyType 3 and 2. The
// store product carries a productId, which is also the text the buyFinished events are checked
// against.
constexpr const char* kShopList = R"([
  {"id": 0, "buyType": 3, "price": 0.99, "productId": "iap.coin1", "name": "Pouch", "items": []},
  {"id": 1, "buyType": 2, "price": 0, "name": "Free notes", "items": []}
])";

class ShopPlatformSimTest : public garagetest::GarageTest {
  protected:
    void SetUp() override {
        assets_.Write("Config/ShopList.json", kShopList);
        PlatformSimConfig config;
        // The tests count on these lengths: one second into a two-second advert nothing may be
        // granted yet, and two seconds are enough for the store's one-second answer.
        config.videoSeconds = 2.0f;
        config.paySeconds = 1.0f;
        sim_ = std::make_shared<tempolane::SimulatedHostActivity>(config, engine().android(),
                                                                  engine().tasks());
        tempolane::AttachHostActivity(engine().android(), sim_);
        LoadShop();
    }
    void TearDown() override { tempolane::DetachHostActivity(engine().android()); }

    std::shared_ptr<tempolane::SimulatedHostActivity> sim_;
};

TEST_F(ShopPlatformSimTest, AVideoProductIsGrantedWhenTheAdvertEndsRewarded) {
    struct Case {
        bool rewarded;
        const char* outcome;
    };
    for (const Case c : {Case{true, "ok"}, Case{false, "refused"}}) {
        sim_->config().videoRewarded = c.rewarded;
        std::vector<std::string> seen;
        shop().BuyItem(1, [&](bool success, const ProductData&) {
            seen.push_back(success ? "ok" : "refused");
        });
        RunSeconds(1);
        EXPECT_TRUE(seen.empty()) << "the advert is still playing";
        // Three seconds in all, past the advert's two, so the callback must have come exactly
        // once.
        RunSeconds(2);
        EXPECT_EQ(seen, std::vector<std::string>{c.outcome});
    }
}

TEST_F(ShopPlatformSimTest, AStorePurchaseIsGrantedOnceWhenTheStoreAnswers) {
    std::vector<std::string> finished;
    tempolane::EventManager::AddListener<std::string>(
        "buyFinished", [&](const std::string& id) { finished.push_back(id); });
    // No callback is passed: the purchase is seen through the buyFinished event alone, and nothing
    // may be sent before time has run.
    shop().BuyItem(0, nullptr);
    EXPECT_TRUE(finished.empty());
    RunSeconds(2);
    EXPECT_EQ(finished, std::vector<std::string>{"iap.coin1"});
    // The library repeats its answer: nothing more is granted.
    engine().android().SendMessage("BRISOL_SDK_CALLBACK", "KeloAndroidPayCallback",
                                   "iap.coin1,true");
    // Another second is run so that a second grant arriving late would still show up in the list.
    RunSeconds(1);
    EXPECT_EQ(finished, std::vector<std::string>{"iap.coin1"});
}

}  // namespace
