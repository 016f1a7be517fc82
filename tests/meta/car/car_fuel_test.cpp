/*
 * Checks how a car's fuel is used up and comes back with time. Each unlocked car that is not full
 * counts seconds, and 300 of them buy one unit. The count, the fuel and the time of the last count
 * live in three saved maps, which must stay in step across ticks, restarts and clock changes. The
 * tests either run seconds on the live garage or write the maps, restart and load again.
 */
#include <map>
#include <string>

#include "core/save_keys.h"
#include "engine/log/log.h"
#include "garage_fixture.h"

namespace {

using garagetest::kStartTime;
namespace keys = tempolane::keys;
using IntMap = std::map<int, int>;

class CarFuelTest : public garagetest::GarageTest {
  protected:
    // Car 1 holds 5 units, car 2 holds 30, car 3 (never unlocked) holds 5.
    void SetUp() override {
        WriteCars({{"C", 0, 5}, {"C", 10, 30}, {"C", 10, 5}});
        LoadCars();
        cars().SetUnlockCar(2, true);
    }
    // Throws when the car has no entry, so a missing one fails the test instead of reading as 0.
    int Restore(int id) { return cars().oilRestoreTimeDic.at(id); }
    int Fuel(int id) { return cars().GetCarData(id)->curOil; }
    // Leaves car `id` with `fuel` units and `restore` counted seconds, last counted now.
    void SetOil(int id, int fuel, int restore) {
        // Writes the saved maps only. The loaded garage does not follow, so the tests restart and
        // call LoadCars() before they look at the result.
        auto oil = store().GetData<IntMap>(keys::kOilCarDic, {});
        auto counted = store().GetData<IntMap>(keys::kOilRestoreTimeDic, {});
        auto last = store().GetData<IntMap>(keys::kOilLastTimeDic, {});
        oil[id] = fuel;
        counted[id] = restore;
        last[id] = static_cast<int>(clock_);
        store().SetData(keys::kOilCarDic, oil);
        store().SetData(keys::kOilRestoreTimeDic, counted);
        store().SetData(keys::kOilLastTimeDic, last);
    }
};

TEST_F(CarFuelTest, AUnitComesBackAfterThreeHundredCountedSecondsAndAFullTankStopsCounting) {
    ASSERT_TRUE(cars().UseCarOil(1, 1));
    EXPECT_EQ(Fuel(1), 4);
    EXPECT_EQ(Restore(1), 0);
    EXPECT_EQ(cars().GetRestoreOilTime(1), 300);

    // Stops one second short to fix the boundary: nothing comes back at 299, and the unit arrives
    // on the 300th second.
    RunSeconds(299);
    EXPECT_EQ(Fuel(1), 4);
    EXPECT_EQ(cars().GetRestoreOilTime(1), 1);
    RunSeconds(1);
    EXPECT_EQ(Fuel(1), 5);
    EXPECT_EQ(Restore(1), 0);
    EXPECT_EQ(cars().GetRestoreOilTime(1), 0);
    EXPECT_EQ(store().GetData<IntMap>(keys::kOilCarDic, {}).at(1), 5)
        << "each tick stores the fuel";

    RunSeconds(30);
    EXPECT_EQ(Restore(1), 0) << "a full tank does not count";
    // The last counted time stays where the tank became full, although 30 more seconds have run.
    EXPECT_EQ(cars().oilLastTimeDic.at(1), kStartTime + 300);
}

TEST_F(CarFuelTest, UsingFuelFromATankThatIsNotFullKeepsItsRunningCount) {
    ASSERT_TRUE(cars().UseCarOil(1, 1));
    RunSeconds(100);
    ASSERT_TRUE(cars().UseCarOil(1, 1));
    EXPECT_EQ(Fuel(1), 3);
    EXPECT_EQ(Restore(1), 100);
    // 100 seconds were counted before the second use, so 200 more complete the unit. A count
    // restarted by that use would need 300.
    RunSeconds(200);
    EXPECT_EQ(Fuel(1), 4);
}

TEST_F(CarFuelTest, UseFullAndTimeToNextUnitKeepTheMapsRightAtTheEdges) {
    SetOil(1, 0, 50);
    SaveAndRestart();
    LoadCars();
    const std::string before = store().ToText();
    EXPECT_FALSE(cars().UseCarOil(1, 1)) << "an empty tank";
    EXPECT_FALSE(cars().UseCarOil(9, 1)) << "no such car";
    // A refused use must write nothing, so the whole save is compared and not just the fuel.
    EXPECT_EQ(store().ToText(), before);

    EXPECT_EQ(cars().GetRestoreOilTime(3), 0) << "a locked car counts nothing";
    EXPECT_EQ(cars().GetRestoreOilTime(1), 250);

    cars().FullCarOil(1);
    EXPECT_EQ(Fuel(1), 5);
    EXPECT_EQ(store().GetData<IntMap>(keys::kOilCarDic, {}).at(1), 5);
    EXPECT_EQ(Restore(1), 50) << "the advert leaves the clock alone";
}

TEST_F(CarFuelTest, TimeAwayIsCountedOnceAtTheNextStartAndPaidAtTheFirstTick) {
    SetOil(2, 0, 17);
    SetOil(3, 0, 0);
    // The stored time is the present, so the restart adds exactly 7200 seconds to the 17 already
    // counted.
    SaveAndRestart(7200);
    LoadCars();
    EXPECT_EQ(Restore(2), 7217);
    // Moved up to the time of loading; otherwise the same two hours would be counted again later.
    EXPECT_EQ(cars().oilLastTimeDic.at(2), kStartTime + 7200);
    EXPECT_EQ(cars().GetRestoreOilTime(2), 0) << "a unit is due at once, never a negative wait";

    RunSeconds(1);
    // The first tick makes the count 7218 = 24 * 300 + 18: 24 units are paid out and 18 seconds
    // stay on the clock. The tank holds 30, so nothing is cut off.
    EXPECT_EQ(Fuel(2), 24);
    EXPECT_EQ(Restore(2), 18);
    EXPECT_EQ(Fuel(3), 0) << "a locked car does not refill";
}

TEST_F(CarFuelTest, TwoHoursAwayFillsAPartlyEmptyTankOnlyToItsCapacity) {
    SetOil(1, 3, 0);
    SaveAndRestart(2 * 3600);
    LoadCars();
    // 7200 seconds are worth 24 units, but only 2 of them fit.
    RunSeconds(1);
    EXPECT_EQ(Fuel(1), 5);
    EXPECT_EQ(cars().GetRestoreOilTime(1), 0);
}

TEST_F(CarFuelTest, AClockSetBackLosesNoTimeAlreadyCounted) {
    SetOil(1, 2, 100);
    store().SaveData();
    // The stored time is now an hour ahead of the clock. Taking the difference as it stands would
    // turn the count of 100 into -3500.
    clock_ -= 3600;
    Restart();
    engine::LogCapture log;
    LoadCars();
    EXPECT_EQ(Restore(1), 100);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "clock"));
    RunSeconds(200);
    EXPECT_EQ(Fuel(1), 3);
}

}  // namespace
