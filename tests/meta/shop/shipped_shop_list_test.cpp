/*
 * Checks the shop list that ships with the game against what the code relies on: ids equal to
 * positions, the expected pay types and reward types, and card rows that can find a car. SetUp
 * loads the real cars and products, and the tests then read the product list directly. The last
 * test also rolls each product once, so bad data shows up here rather than in a purchase.
 */
#include <string>
#include <vector>

#include "garage_fixture.h"
#include "meta/reward/reward_roll.h"

namespace {

namespace reward = tempolane::reward;
using tempolane::BuyType;
using tempolane::RewardType;

class ShippedShopListTest : public garagetest::GarageTest {
  protected:
    // The shipped assets must be selected before either load reads them. A failed assertion here
    // keeps the test body from running on half-loaded data.
    void SetUp() override {
        UseShippedAssets();
        ASSERT_EQ(LoadCars(), 1);
        ASSERT_EQ(LoadShop(), 1);
    }
};

TEST_F(ShippedShopListTest, ProductsAreNumberedFromZeroAndPaidAsTheScreensExpect) {
    const auto& products = shop().productDatas;
    ASSERT_EQ(products.size(), 7u);
    for (size_t i = 0; i < products.size(); ++i) {
        SCOPED_TRACE(i);
        // Later checks index the list by product id, as with kBoxProductId, which is valid only
        // while id and position agree.
        EXPECT_EQ(products[i].id, static_cast<int>(i));
        EXPECT_FALSE(products[i].desc.empty());
        EXPECT_FALSE(products[i].items.empty());
    }
    const std::vector<std::string> store{"iap.coin1", "iap.coin2", "iap.coin3"};
    for (size_t i = 0; i < store.size(); ++i) {
        SCOPED_TRACE(store[i]);
        EXPECT_EQ(products[i].productId, store[i]);
        EXPECT_EQ(products[i].buyType, static_cast<int>(BuyType::Store));
        for (const auto& row : products[i].items)
            EXPECT_EQ(row.type, static_cast<int>(RewardType::Coin));
    }
    EXPECT_EQ(products[3].buyType, static_cast<int>(BuyType::Video));
    for (const auto& row : products[3].items)
        EXPECT_EQ(row.type, static_cast<int>(RewardType::Note));
    for (int box : {4, 5, 6}) {
        SCOPED_TRACE(box);
        EXPECT_TRUE(products[box].buyType == static_cast<int>(BuyType::Coin) ||
                    products[box].buyType == static_cast<int>(BuyType::Note));
        EXPECT_GT(products[box].price, 0.0f);
    }
    int first = products[reward::kBoxProductId].items.at(0).type;
    EXPECT_TRUE(first == static_cast<int>(RewardType::Coin) ||
                first == static_cast<int>(RewardType::Note))
        << "the box's card fallback takes the first row's type";
}

TEST_F(ShippedShopListTest, EveryGradeACardRowCanPickHasCarsAndEveryRowRolls) {
    for (const auto& product : shop().productDatas) {
        for (const auto& row : product.items) {
            SCOPED_TRACE(product.name);
            // Together with the next check this keeps both ends of the range above zero, so no row
            // can roll an amount of nothing.
            EXPECT_LE(row.countMin, row.countMax);
            EXPECT_GT(row.countMin, 0);
            if (row.type != static_cast<int>(RewardType::Card)) continue;
            const std::vector<std::pair<const char*, int>> grades{
                {"C", row.cWeight}, {"B", row.bWeight}, {"A", row.aWeight}, {"S", row.sWeight}};
            for (const auto& [grade, weight] : grades) {
                // A grade with weight 0 is not picked, so it may be without cars.
                if (weight > 0) {
                    EXPECT_FALSE(cars().GetCarDataByRank(grade).empty()) << grade;
                }
            }
        }
        auto rewards = reward::RollRewards(tempolane::RewardData::RollCopies(product.items));
        EXPECT_FALSE(rewards.empty()) << product.name;
    }
}

}  // namespace
