/*
 * Checks what the garage shows and how cars are won: the order of the list, the neighbours to the
 * left and right, and cards leading to an unlock. Cards and unlocks are separate steps: AddCard
 * only raises a count, GetCanUnlockCarData names a car that has enough, and SetUnlockCar does the
 * unlocking. Cars get their ids from their place in WriteCars, starting at 1, and car 1 is
 * unlocked by loading.
 */
#include <string>
#include <variant>
#include <vector>

#include "core/save_keys.h"
#include "garage_fixture.h"

namespace {

using garagetest::CarSpec;
namespace keys = tempolane::keys;
using IntMap = std::map<int, int>;
using BoolMap = std::map<int, bool>;

class CarGarageTest : public garagetest::GarageTest {
  protected:
    // Keeps the order of the list, so a comparison checks the order as well as the members.
    std::vector<int> Ids(const std::vector<tempolane::CarData*>& list) {
        std::vector<int> ids;
        for (const auto* car : list) ids.push_back(car->id);
        return ids;
    }
};

TEST_F(CarGarageTest, TheGarageListsUnlockedThenEnoughCardsThenGradeThenFileOrder) {
    // A: S unlocked enough; B: C locked enough; C: C locked short; D: C unlocked short; E: B
    // unlocked enough.
    WriteCars({{"S", 0, 5}, {"C", 5, 5}, {"C", 5, 5}, {"C", 5, 5}, {"B", 0, 5}, {"X", 0, 5}});
    LoadCars();
    cars().SetUnlockCar(4, true);
    cars().SetUnlockCar(5, true);
    cars().SetUnlockCar(6, true);
    cars().AddCard(2, 5);
    // One card short of the 5 needed, while car 2 above has exactly enough.
    cars().AddCard(3, 4);
    // Being unlocked counts before cards: car 4 has none of its 5 but still precedes car 2. Cars 5
    // and 1 tie on both, so grade decides, and B comes before S.
    EXPECT_EQ(Ids(cars().GetSortedCarDataList()), (std::vector<int>{5, 1, 4, 2, 3}))
        << "E, A, D, B, C; a car of an unknown grade is left out";
    // The list of owned cars keeps car 6, whose grade is unknown, and follows the file order
    // instead of the sorted one.
    EXPECT_EQ(Ids(cars().GetOwnCarDataList()), (std::vector<int>{1, 4, 5, 6}));
}

TEST_F(CarGarageTest, NeighboursWrapAtBothEndsOfTheList) {
    WriteCars(std::vector<CarSpec>(8));
    LoadCars();
    struct Case {
        int from;
        int left;
        int right;
    };
    for (const Case& c : {Case{1, 8, 2}, Case{8, 7, 1}, Case{5, 4, 6}}) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(cars().GetLeftCarData(c.from) && cars().GetRightCarData(c.from));
        EXPECT_EQ(cars().GetLeftCarData(c.from)->id, c.left);
        EXPECT_EQ(cars().GetRightCarData(c.from)->id, c.right);
    }
    // Only the two ends wrap. Any other id looks for the id next to it, and gets null if there is
    // none.
    EXPECT_EQ(cars().GetLeftCarData(12), nullptr) << "car 11 does not exist";
}

TEST_F(CarGarageTest, CardsAccumulateAndTheFirstLockedCarWithEnoughCardsCanBeUnlocked) {
    WriteCars({{"C", 0, 5}, {"C", 10, 5}, {"B", 10, 5}, {"A", 10, 5}});
    // Installed before loading, so the event count below also shows that unlocking the starter car
    // at load reports nothing.
    garagetest::FakeBridge* bridge = InstallBridge();
    ASSERT_TRUE(bridge);
    LoadCars();
    // Car 1 needs no cards but is already unlocked, so it does not count as one that can be.
    EXPECT_EQ(cars().GetCanUnlockCarData(), -1);
    // Car 4 gets more than enough first, so neither the order of earning nor the larger number may
    // decide.
    cars().AddCard(4, 30);
    // Two gifts, 6 + 4, reach the 10 needed only if they are added up.
    cars().AddCard(3, 6);
    cars().AddCard(3, 4);
    EXPECT_EQ(cars().GetCarData(3)->ownCard, 10);
    EXPECT_EQ(store().GetData<IntMap>(keys::kOwnCarDic, {}).at(3), 10);
    EXPECT_FALSE(cars().GetCarData(3)->isUnlock) << "cards alone never unlock";
    EXPECT_EQ(cars().GetCanUnlockCarData(), 3)
        << "the first in the list, not the one with most cards";

    cars().SetUnlockCar(3, true);
    EXPECT_TRUE(cars().GetCarData(3)->isUnlock);
    EXPECT_EQ(cars().GetCarData(3)->ownCard, 10) << "unlocking spends no cards";
    EXPECT_TRUE(store().GetData<BoolMap>(keys::kUnlockCarDic, {}).at(3));
    EXPECT_EQ(cars().GetCanUnlockCarData(), 4);
    ASSERT_EQ(bridge->events.size(), 1u);
    EXPECT_EQ(bridge->events[0].first, "Unlock");
    // The arguments are a flat list in which a name is followed by its value.
    EXPECT_EQ(bridge->events[0].second,
              (std::vector<tempolane::SdkValue>{std::string("car_name"), std::string("Car3")}));

    cars().AddCard(9, 5);
    EXPECT_EQ(store().GetData<IntMap>(keys::kOwnCarDic, {}).size(), 4u)
        << "cards for a car that is not listed are dropped";
}

}  // namespace
