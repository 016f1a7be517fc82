/*
 * Loads the car list from the repository's own asset folder and checks it as players will get it.
 * The fixture restarts the context on that folder before a test body runs, so the body must call
 * LoadCars itself before it reads the car manager.
 */
#include <set>
#include <string>

#include "garage_fixture.h"
#include "meta/reward/reward_roll.h"

namespace {

namespace reward = tempolane::reward;

class ShippedCarListTest : public garagetest::GarageTest {
  protected:
    void SetUp() override { UseShippedAssets(); }
};

TEST_F(ShippedCarListTest, EightDistinctCarsCoverEveryGradeWithTheStarterFirst) {
    ASSERT_EQ(LoadCars(), 1);
    const auto& list = cars().carDataList;
    ASSERT_EQ(list.size(), 8u);
    std::set<std::string> names;
    std::set<std::string> grades;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& car = list[i];
        SCOPED_TRACE(car.carName);
        EXPECT_EQ(car.id, static_cast<int>(i) + 1);
        EXPECT_TRUE(names.insert(car.carName).second) << "names are distinct";
        EXPECT_FALSE(car.carIcon.empty());
        EXPECT_GT(car.totalOil, 1);
        EXPECT_GT(car.HPBuffs, 0);
        grades.insert(car.carLevel);
        EXPECT_EQ(car.isUnlock, car.id == 1) << "a fresh save has only the starter";
        if (car.id != 1) {
            EXPECT_GT(car.needCard, 0);
        }
    }
    // A std::set drops repeats and sorts, so this asks for exactly these four grades however the
    // eight cars are shared among them.
    EXPECT_EQ(grades, (std::set<std::string>{"A", "B", "C", "S"}));
}

TEST_F(ShippedCarListTest, TheFirstWinGiftUnlocksCarSeven) {
    LoadCars();
    reward::GrantReward(reward::RollRewards(reward::FirstWinGiftRows()).at(0));
    EXPECT_EQ(cars().GetCanUnlockCarData(), reward::kFirstWinGiftCarId)
        << "the gift's cards are enough for the car it names";
}

}  // namespace
