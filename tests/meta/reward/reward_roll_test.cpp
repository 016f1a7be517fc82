/*
 * Rolls reward rows through RollRewards, which returns rewards of a type, a count and a car id,
 * and passes rewards to GrantReward, which credits a stored balance or a car's cards. SetUp writes
 * and loads seven cars for the tests, and Unlock then narrows which cars can still receive cards.
 * Draws are random, so a test either fixes the range and the possible cars to get one exact
 * result, or repeats the roll and checks bounds. A LogCapture has to exist before the call whose
 * warning it checks.
 */
#include "meta/reward/reward_roll.h"

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/save_keys.h"
#include "engine/log/log.h"
#include "garage_fixture.h"

namespace {

using garagetest::CarSpec;
using tempolane::RewardData;
using tempolane::RewardItemData;
namespace reward = tempolane::reward;
namespace keys = tempolane::keys;

// The weights are read in the order C, B, A, S without a size check, so a caller passes four of
// them. The zero default suits coin and note rows, which pick no grade.
RewardData Row(int type, int countMin, int countMax, std::vector<int> weights = {0, 0, 0, 0}) {
    RewardData row;
    row.type = type;
    row.countMin = countMin;
    row.countMax = countMax;
    row.cWeight = weights[0];
    row.bWeight = weights[1];
    row.aWeight = weights[2];
    row.sWeight = weights[3];
    return row;
}

class RewardRollTest : public garagetest::GarageTest {
  protected:
    // Grade C: cars 1 (the starter), 2, 3; B: 4; A: 5 and 7; S: 6.
    void SetUp() override {
        // Ids follow the position in this list, starting at 1, so a car inserted in the middle
        // would shift the ids that the tests name.
        WriteCars({{"C", 0, 5}, {"C"}, {"C"}, {"B"}, {"A"}, {"S"}, {"A", 25, 8}});
        LoadCars();
    }
    void Unlock(std::initializer_list<int> ids) {
        for (int id : ids) cars().SetUnlockCar(id, true);
    }
};

TEST_F(RewardRollTest, TheFirstWinGiftIsTwentyFiveCardsForCarSevenWhateverGradeCHoldsLocked) {
    // Unlocks add up over the rounds: the first unlocks nothing, the second car 2, the third car 3
    // as well, which leaves grade C without a locked car.
    for (int unlockedUpTo : {1, 2, 3}) {
        SCOPED_TRACE(unlockedUpTo);
        for (int id = 2; id <= unlockedUpTo; ++id) Unlock({id});
        for (int roll = 0; roll < 5; ++roll)
            EXPECT_EQ(reward::RollRewards(reward::FirstWinGiftRows()),
                      (std::vector<RewardItemData>{RewardItemData(2, 25, 7)}));
    }
    reward::GrantReward(RewardItemData(2, 25, 7));
    EXPECT_EQ(cars().GetCarData(7)->ownCard, 25);
    EXPECT_EQ(cars().GetCanUnlockCarData(), 7);
}

TEST_F(RewardRollTest, CardsOfAGradeWithEveryCarUnlockedBecomeOneRewardLikeTheFirstRow) {
    // Car 1 is the starter, so with 2 and 3 unlocked no C car can take cards and the card row must
    // use the fallback.
    Unlock({2, 3});
    const std::vector<RewardData> box{Row(0, 100, 200), Row(2, 2, 3, {100, 0, 0, 0})};
    bool drawnAgain = false;
    for (int roll = 0; roll < 20; ++roll) {
        auto rewards = reward::RollRewards(box);
        ASSERT_EQ(rewards.size(), 2u);
        // The card row asks for 2 or 3 cards but yields a single reward, with a count from the
        // coin row's range of 100 to 200.
        for (const auto& r : rewards) {
            EXPECT_EQ(r.type, 0);
            EXPECT_EQ(r.cardId, 0);
            EXPECT_GE(r.count, 100);
            EXPECT_LE(r.count, 200);
        }
        // Two separate draws can match by chance, so one differing pair in twenty rolls is enough.
        // A fallback that copied the first reward would never differ.
        drawnAgain |= rewards[0].count != rewards[1].count;
    }
    EXPECT_TRUE(drawnAgain) << "the fallback draws its own amount";
}

TEST_F(RewardRollTest, CardsGoOnlyToLockedCarsOfThePickedGradeMergedPerCar) {
    // This leaves car 2 as the only locked C car, so three draws of one card merge into a single
    // reward of 3.
    Unlock({3});
    EXPECT_EQ(reward::RollRewards({Row(2, 3, 3, {100, 0, 0, 0})}),
              (std::vector<RewardItemData>{RewardItemData(2, 3, 2)}))
        << "three cards landing on car 2 are one reward";

    struct Case {
        std::vector<int> weights;
        std::set<int> cars;
    };
    // Each case gives weight to one grade only, so the pick is certain whether that weight is 100,
    // 10 or 7. Car 3 is still unlocked, hence only car 2 for grade C.
    const std::vector<Case> cases{
        {{100, 0, 0, 0}, {2}},
        {{0, 0, 0, 10}, {6}},
        {{0, 0, 7, 0}, {5, 7}},
    };
    for (const Case& c : cases) {
        for (int roll = 0; roll < 10; ++roll) {
            auto rewards = reward::RollRewards({Row(2, 4, 6, c.weights)});
            // The range applies to the whole row, not to each car: 5 cards of grade A may arrive
            // as 2 for car 5 and 3 for car 7.
            int total = 0;
            std::set<int> seen;
            for (const auto& r : rewards) {
                EXPECT_EQ(r.type, 2);
                EXPECT_TRUE(c.cars.count(r.cardId)) << "car " << r.cardId;
                EXPECT_TRUE(seen.insert(r.cardId).second) << "one reward per car";
                total += r.count;
            }
            EXPECT_GE(total, 4);
            EXPECT_LE(total, 6);
        }
    }
}

// The row of type 5 leaves no reward behind, and the other two keep their row order. Coin and note
// rewards carry card id 0.
TEST_F(RewardRollTest, OnlyCoinNoteAndCardRowsRollAndAFixedRangeGivesExactlyItsAmount) {
    EXPECT_EQ(reward::RollRewards({Row(5, 1, 9), Row(0, 7, 7), Row(1, 3, 3)}),
              (std::vector<RewardItemData>{RewardItemData(0, 7, 0), RewardItemData(1, 3, 0)}));
}

TEST_F(RewardRollTest, AFallbackUsesTheFirstCoinOrNoteRowAndIsDroppedWhenThereIsNone) {
    Unlock({2, 3});
    const RewardData allUnlocked = Row(2, 2, 2, {100, 0, 0, 0});
    // The note row stands after the card row and still serves as its fallback, so the first 5
    // notes replace the cards and the second 5 are the row's own.
    EXPECT_EQ(reward::RollRewards({allUnlocked, Row(1, 5, 5)}),
              (std::vector<RewardItemData>{RewardItemData(1, 5, 0), RewardItemData(1, 5, 0)}));

    // Capturing starts after the first roll, so the warning can only come from the roll that has
    // no coin or note row.
    engine::LogCapture log;
    EXPECT_TRUE(reward::RollRewards({allUnlocked}).empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no coin or note row"));
}

TEST_F(RewardRollTest, AGradeWithNoCarsFallsBackInsteadOfDrawingForEver) {
    WriteCars({{"C", 0, 5}, {"C"}});
    // The restart comes between writing and loading, so that the two-car list takes the place of
    // the seven cars from SetUp.
    Restart();
    LoadCars();
    engine::LogCapture log;
    EXPECT_EQ(reward::RollRewards({Row(0, 9, 9), Row(2, 3, 3, {0, 10, 0, 0})}),
              (std::vector<RewardItemData>{RewardItemData(0, 9, 0), RewardItemData(0, 9, 0)}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "grade B"));
}

TEST_F(RewardRollTest, GrantingCreditsTheBalanceOrTheCarAndPostsTheBalanceEvent) {
    // Starting at 10 tells adding from overwriting: 10 + 150 gives 160.
    store().SetData(keys::kCoin, 10);
    std::vector<std::string> events;
    tempolane::EventManager::AddListener("updateCoin", [&] { events.push_back("updateCoin"); });
    tempolane::EventManager::AddListener("updateNote", [&] { events.push_back("updateNote"); });

    reward::GrantReward(RewardItemData(0, 150, 0));
    reward::GrantReward(RewardItemData(1, 40, 0));
    reward::GrantReward(RewardItemData(2, 3, 4));
    engine::LogCapture log;
    reward::GrantReward(RewardItemData(7, 3, 0));

    EXPECT_EQ(store().GetData<int>(keys::kCoin, 0), 160);
    EXPECT_EQ(store().GetData<int>(keys::kNote, 0), 40);
    EXPECT_EQ(cars().GetCarData(4)->ownCard, 3);
    // The card grant and the unknown type 7 post neither event.
    EXPECT_EQ(events, (std::vector<std::string>{"updateCoin", "updateNote"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "type 7"));
}

TEST_F(RewardRollTest, AGrantNeverOverwritesABalanceItCannotRead) {
    store().SetData(keys::kCoin, 150.0);
    reward::GrantReward(RewardItemData(0, 10, 0));
    EXPECT_EQ(store().GetData<int>(keys::kCoin, 0), 160) << "a whole balance written as a real";

    // This is far outside the range of an int. Reading it as 0 would replace the balance with 10,
    // so the grant has to be dropped; the check below reads the raw value because an int read
    // could not show it.
    store().SetData(keys::kNote, 1e40);
    engine::LogCapture log;
    reward::GrantReward(RewardItemData(1, 10, 0));
    EXPECT_EQ(store().GetRawData(keys::kNote)->get<double>(), 1e40) << "left as it is";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"note\" cannot be read"));
}

TEST_F(RewardRollTest, TheBoxRowsAreCopiesOfProductFourThatNeverTargetACar) {
    assets_.Write("Config/ShopList.json", R"([
      {"id": 4, "buyType": 0, "price": 5, "items": [
        {"type": 0, "name": "Coins", "countMin": 1, "countMax": 2},
        {"type": 2, "name": "Cards", "countMin": 2, "countMax": 3, "carId": 4, "cWeight": 60, "sWeight": 5}]}])");
    LoadShop();
    auto rows = reward::BoxRewardRows();
    ASSERT_EQ(rows.size(), 2u);
    // The file gives this row car 4. In the copy -1 stands for no car, so the cards go by grade
    // weights.
    EXPECT_EQ(rows[1].carId, -1);
    EXPECT_EQ(rows[1].name, "Cards");
    EXPECT_EQ(rows[1].countMax, 3);
    EXPECT_EQ(rows[1].cWeight, 60);
    EXPECT_EQ(rows[1].sWeight, 5);
    EXPECT_EQ(shop().GetProduct(4)->items[1].carId, 4) << "the list itself is not changed";

    // With the list emptied the lookup of product 4 fails, which gives no rows and an error in the
    // log.
    shop().productDatas.clear();
    engine::LogCapture log;
    EXPECT_TRUE(reward::BoxRewardRows().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "product 4"));
}

}  // namespace
