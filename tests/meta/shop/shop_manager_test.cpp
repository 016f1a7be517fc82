/*
 * Loads a small product list and buys from it, checking what BuyItem does to the balance, which
 * events it posts and how it answers. Coin and note purchases answer before BuyItem returns, a
 * video purchase waits for the advert when a platform bridge is installed, and a store purchase
 * reports through the "buyFinished" event instead of the callback. BuyItem takes the price but
 * does not credit the product's reward rows. Tests call LoadShop themselves, after any change to
 * the list file.
 */
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/save_keys.h"
#include "engine/log/log.h"
#include "garage_fixture.h"

namespace {

namespace keys = tempolane::keys;
using tempolane::ProductData;

// The buyType values are 0 for coins, 1 for notes, 2 for a video and 3 for the store; 9 is
// unknown. The other odd entries are a fractional price, a free one, a negative one, a product
// without items and a second product with id 2.
constexpr const char* kShopList = R"([
  {"id": 0, "buyType": 3, "price": 0.99, "productId": "iap.coin1", "name": "Pouch", "desc": "1000 coins",
   "items": [{"type": 0, "countMin": 1000, "countMax": 1000}]},
  {"id": 1, "buyType": 2, "price": 0, "name": "Free notes", "items": [{"type": 1, "countMin": 20, "countMax": 40}]},
  {"id": 2, "buyType": 0, "price": 100, "items": [
     {"type": 0, "countMin": 1, "countMax": 2},
     {"type": 2, "countMin": 2, "countMax": 3, "carId": 4, "cWeight": 100}]},
  {"id": 3, "buyType": 1, "price": 100},
  {"id": 4, "buyType": 0, "price": 99.5, "items": []},
  {"id": 5, "buyType": 1, "price": 0, "items": []},
  {"id": 6, "buyType": 0, "price": -50, "items": []},
  {"id": 7, "buyType": 9, "price": 1, "items": []},
  {"id": 2, "buyType": 0, "price": 1, "items": []}
])";

class ShopManagerTest : public garagetest::GarageTest {
  protected:
    // Only the file is written here, so a test can still replace or delete it before loading.
    void SetUp() override { assets_.Write("Config/ShopList.json", kShopList); }
    // What happened, in order: "updateCoin", "updateNote", "ok <id>", "refused <id>".
    std::vector<std::string> Buy(int id) {
        std::vector<std::string> seen;
        auto onCoin = tempolane::EventManager::AddListener("updateCoin",
                                                           [&] { seen.push_back("updateCoin"); });
        auto onNote = tempolane::EventManager::AddListener("updateNote",
                                                           [&] { seen.push_back("updateNote"); });
        // The callback writes to a local vector, so Buy suits only purchases that answer before
        // BuyItem returns or do not call back at all. Delayed answers need a direct BuyItem call
        // with a vector that lives longer.
        shop().BuyItem(id, [&](bool success, const ProductData& product) {
            seen.push_back((success ? "ok " : "refused ") + std::to_string(product.id));
        });
        // The listeners refer to the local vector too and must be gone before it is destroyed.
        // Removing them also keeps a second Buy from recording into the first one's list.
        tempolane::EventManager::RemoveListener("updateCoin", onCoin);
        tempolane::EventManager::RemoveListener("updateNote", onNote);
        return seen;
    }
};

TEST_F(ShopManagerTest, TheListLoadsInFileOrderWithItsRewardRows) {
    ASSERT_EQ(LoadShop(), 1);
    const auto& products = shop().GetShopDatas();
    ASSERT_EQ(products.size(), 8u) << "the second product with id 2 is dropped";
    EXPECT_EQ(&products, &shop().productDatas) << "the list itself, not a copy";
    EXPECT_EQ(products[0].productId, "iap.coin1");
    EXPECT_FLOAT_EQ(products[0].price, 0.99f);
    EXPECT_EQ(products[0].name, "Pouch");
    ASSERT_EQ(products[2].items.size(), 2u);
    EXPECT_EQ(products[2].items[1].carId, 4);
    EXPECT_EQ(products[2].items[0].carId, -1) << "a row without a car sends cards anywhere";
    EXPECT_EQ(products[2].items[1].cWeight, 100);
    EXPECT_TRUE(products[3].items.empty()) << "no \"items\" reads as no rows";
}

TEST_F(ShopManagerTest, AMissingShopListFinishesEmptyWithAnError) {
    // SetUp has already written the list, so it has to be deleted to test a missing one. Loading
    // must still finish, or whoever waits for it would hang.
    std::filesystem::remove(assets_.path() / "Config/ShopList.json");
    engine::LogCapture log;
    EXPECT_EQ(LoadShop(), 1);
    EXPECT_TRUE(shop().productDatas.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ShopList.json"));
}

TEST_F(ShopManagerTest, CoinsAndNotesAreComparedAsTheyAreAndTakenRoundedDown) {
    LoadShop();
    struct Case {
        int product;
        const char* key;
        int balance;
        int after;
        std::vector<std::string> seen;
    };
    // Product 4 costs 99.5: a balance of 100 covers it and pays 99, leaving 1, while 99 is refused
    // although 99 is all that would be taken. A free product succeeds at balance 0 and still posts
    // its event. The price of -50 is refused, since subtracting it would add coins.
    const std::vector<Case> cases{
        {2, keys::kCoin, 100, 0, {"updateCoin", "ok 2"}}, {2, keys::kCoin, 99, 99, {"refused 2"}},
        {3, keys::kNote, 100, 0, {"updateNote", "ok 3"}}, {3, keys::kNote, 99, 99, {"refused 3"}},
        {4, keys::kCoin, 100, 1, {"updateCoin", "ok 4"}}, {4, keys::kCoin, 99, 99, {"refused 4"}},
        {5, keys::kNote, 0, 0, {"updateNote", "ok 5"}},   {6, keys::kCoin, 10, 10, {"refused 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.product) + " at " + std::to_string(c.balance));
        store().SetData(c.key, c.balance);
        EXPECT_EQ(Buy(c.product), c.seen);
        // The default of -1 keeps a missing key from passing as a balance of 0.
        EXPECT_EQ(store().GetData<int>(c.key, -1), c.after);
    }
    // Neither purchase calls back, not even with a refusal, so a caller cannot count on an answer
    // for these.
    EXPECT_TRUE(Buy(8).empty()) << "an unknown product";
    EXPECT_TRUE(Buy(7).empty()) << "an unknown pay type";
}

TEST_F(ShopManagerTest, OfTwoProductsWithOneIdOnlyTheFirstIsSold) {
    LoadShop();
    // 150 covers both prices, so the remainder shows which product was sold: 50 for the first, 149
    // for the second.
    store().SetData(keys::kCoin, 150);
    EXPECT_EQ(Buy(2), (std::vector<std::string>{"updateCoin", "ok 2"}));
    EXPECT_EQ(store().GetData<int>(keys::kCoin, 0), 50) << "the price of the first, 100";
}

TEST_F(ShopManagerTest, AProductWhosePriceCannotBeReadIsRefusedInsteadOfGivenAway) {
    // One price is text and the other is beyond the range of a float. Read as 0, either would make
    // the product free.
    assets_.Write("Config/ShopList.json", R"([{"id": 1, "buyType": 0, "price": "10"},
                                              {"id": 2, "buyType": 1, "price": 1e40}])");
    // Capturing starts before the load so that it catches warnings from reading the list as well
    // as from buying.
    engine::LogCapture log;
    LoadShop();
    store().SetData(keys::kCoin, 100);
    store().SetData(keys::kNote, 100);
    EXPECT_EQ(Buy(1), (std::vector<std::string>{"refused 1"}));
    EXPECT_EQ(Buy(2), (std::vector<std::string>{"refused 2"}));
    EXPECT_EQ(store().GetData<int>(keys::kCoin, 0), 100);
    EXPECT_EQ(store().GetData<int>(keys::kNote, 0), 100);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"price\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "product 1 has no valid price"));
}

TEST_F(ShopManagerTest, ABalanceThatCannotBeReadIsNeitherSpentNorOverwritten) {
    LoadShop();
    store().SetData(keys::kCoin, "lots");
    EXPECT_EQ(Buy(2), (std::vector<std::string>{"refused 2"}));
    // The raw dump still has its quotes, which shows that the stored text was not replaced by a
    // number.
    EXPECT_EQ(store().GetRawData(keys::kCoin)->dump(), "\"lots\"");
    store().SetData(keys::kCoin, 150.0);
    EXPECT_EQ(Buy(2), (std::vector<std::string>{"updateCoin", "ok 2"}));
    EXPECT_EQ(store().GetData<int>(keys::kCoin, 0), 50) << "150.0 is a whole balance";
}

TEST_F(ShopManagerTest, AVideoProductIsGrantedOnlyAfterTheAdvertHasRun) {
    garagetest::FakeBridge* bridge = InstallBridge();
    ASSERT_TRUE(bridge);
    LoadShop();

    bridge->videoFlag = false;
    EXPECT_EQ(Buy(1), (std::vector<std::string>{"refused 1"}));
    EXPECT_TRUE(bridge->calls.empty()) << "nothing is shown without a video";

    bridge->videoFlag = true;
    std::vector<std::string> seen;
    // The answer comes only when the test ends the advert, so this calls BuyItem directly and
    // keeps the vector alive until then.
    shop().BuyItem(1, [&](bool success, const ProductData& p) {
        seen.push_back((success ? "ok " : "refused ") + std::to_string(p.id));
    });
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"ShowVideo:getNotes"}));
    EXPECT_TRUE(seen.empty());
    bridge->video(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"ok 1"}));

    // This second purchase hands the bridge a new callback, and an advert that ends with false
    // must reach it as a failure.
    shop().BuyItem(
        1, [&](bool success, const ProductData&) { seen.push_back(success ? "ok" : "failed"); });
    bridge->video(false);
    EXPECT_EQ(seen.back(), "failed");
}

TEST_F(ShopManagerTest, WithoutAPlatformAVideoProductSucceedsAtOnce) {
    LoadShop();
    // No "updateNote" appears although the product holds notes: success only tells the caller that
    // the rows may now be granted.
    EXPECT_EQ(Buy(1), (std::vector<std::string>{"ok 1"}));
}

TEST_F(ShopManagerTest, AStorePurchaseGoesToTheStoreAndAnswersOnlyThroughTheBus) {
    garagetest::FakeBridge* bridge = InstallBridge();
    ASSERT_TRUE(bridge);
    LoadShop();
    std::vector<std::string> finished;
    tempolane::EventManager::AddListener<std::string>(
        "buyFinished", [&](const std::string& id) { finished.push_back(id); });

    EXPECT_TRUE(Buy(0).empty()) << "no callback for a store purchase";
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"Pay:0,iap.coin1,Pouch,1000 coins"}));
    // The next lines use this pointer, so a missing one has to end the test here.
    ASSERT_TRUE(bridge->payResult);
    bridge->payResult->OnPayResult(false, "iap.coin1", "order-1");
    EXPECT_TRUE(finished.empty());
    // Only a successful result posts the event, and it carries the product id, not the order id.
    bridge->payResult->OnPayResult(true, "iap.coin1", "order-2");
    EXPECT_EQ(finished, (std::vector<std::string>{"iap.coin1"}));
}

}  // namespace
