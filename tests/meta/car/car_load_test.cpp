/*
 * Runs the car list loader on small hand-written lists and on saves prepared by the tests, then
 * checks the cars in memory, the maps in the store and the log. LoadCars returns how many times
 * the load reported completion. SaveAndRestart writes the store and starts a new game context on
 * the same folders, so what the next load finds has been through the save. Changes to the list or
 * the store therefore have to come before the load that should see them.
 */
#include <string>
#include <vector>

#include "core/save_keys.h"
#include "engine/log/log.h"
#include "core/global.h"
#include "garage_fixture.h"

namespace {

using garagetest::CarSpec;
namespace keys = tempolane::keys;

class CarLoadTest : public garagetest::GarageTest {};

TEST_F(CarLoadTest, AFreshSaveGetsEveryMapForEveryCarWithOnlyTheStarterUnlocked) {
    WriteCars({{"C", 0, 5}, {"B", 10, 6}, {"S", 20, 7}});
    // Exactly one completion: 0 would mean the callback never ran, 2 that it ran twice.
    ASSERT_EQ(LoadCars(), 1);

    ASSERT_EQ(cars().carDataList.size(), 3u);
    for (const auto& car : cars().carDataList) {
        SCOPED_TRACE(car.id);
        EXPECT_EQ(car.isUnlock, car.id == 1);
        EXPECT_EQ(car.curOil, car.totalOil);
        EXPECT_EQ(car.ownCard, 0);
        EXPECT_EQ(car.isSelected, car.id == 1);
    }
    EXPECT_EQ(tempolane::Global::Instance().selectCarId, 1);
    using IntMap = std::map<int, int>;
    using BoolMap = std::map<int, bool>;
    EXPECT_EQ(store().GetData<BoolMap>(keys::kUnlockCarDic, {}),
              (BoolMap{{1, true}, {2, false}, {3, false}}));
    EXPECT_EQ(store().GetData<IntMap>(keys::kOwnCarDic, {}), (IntMap{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(store().GetData<IntMap>(keys::kOilCarDic, {}), (IntMap{{1, 5}, {2, 6}, {3, 7}}));
    // The wall clock is pinned at the start time and nothing advances it here, so every car gets
    // the same stamp. The value, 1.7 billion, still fits a 32-bit int.
    int now = static_cast<int>(garagetest::kStartTime);
    EXPECT_EQ(store().GetData<IntMap>(keys::kOilLastTimeDic, {}),
              (IntMap{{1, now}, {2, now}, {3, now}}));
    EXPECT_EQ(store().GetData<IntMap>(keys::kOilRestoreTimeDic, {}),
              (IntMap{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(store().GetData<BoolMap>(keys::kFavouriteCarDic, {}),
              (BoolMap{{1, false}, {2, false}, {3, false}}));
}

TEST_F(CarLoadTest, ACarAddedToTheListKeepsThePlayersProgressOnTheOthers) {
    WriteCars({{"C", 0, 5}, {"C", 10, 5}});
    LoadCars();
    cars().AddCard(2, 7);
    cars().SetUnlockCar(2, true);
    ASSERT_TRUE(cars().UseCarOil(2, 2));
    store().SetData(keys::kCarId, 2);
    // No wall time passes while the game is closed, so the tank stays at the 3 left after using 2
    // of 5.
    SaveAndRestart();

    // The new car goes last because ids follow list order; putting it earlier would hand the saved
    // progress of car 2 to another car.
    WriteCars({{"C", 0, 5}, {"C", 10, 5}, {"A", 30, 8}});
    LoadCars();
    const auto* kept = cars().GetCarData(2);
    const auto* added = cars().GetCarData(3);
    ASSERT_TRUE(kept && added);
    EXPECT_TRUE(kept->isUnlock);
    EXPECT_EQ(kept->ownCard, 7);
    EXPECT_EQ(kept->curOil, 3);
    EXPECT_TRUE(kept->isSelected);
    EXPECT_FALSE(added->isUnlock);
    EXPECT_EQ(added->curOil, 8);
    using IntMap = std::map<int, int>;
    EXPECT_EQ(store().GetData<IntMap>(keys::kOwnCarDic, {}).size(), 3u);
}

TEST_F(CarLoadTest, AnUnusableCarListFinishesEmptyAndLeavesTheSavedCarsAlone) {
    WriteCars({{"C", 0, 5}, {"C", 10, 5}});
    LoadCars();
    cars().AddCard(2, 4);
    SaveAndRestart();
    const std::string saved = store().ToText();

    const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
        {"missing", std::nullopt},
        {"not JSON", "[{\"id\": 1,"},
        {"an object", "{\"id\": 1}"},
        {"an empty list", "[]"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Removed first in each round, so the missing case really has no file and no case depends
        // on the one before it.
        std::filesystem::remove(assets_.path() / "Config/CarList.json");
        if (text) assets_.Write("Config/CarList.json", *text);
        Restart();
        engine::LogCapture log;
        EXPECT_EQ(LoadCars(), 1) << "start-up must not wait for ever";
        EXPECT_TRUE(cars().carDataList.empty());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CarList.json"));
        EXPECT_EQ(store().ToText(), saved);
    }
}

TEST_F(CarLoadTest, ABadMemberIsLoggedAndReadAsZeroWhileTheRestOfTheListLoads) {
    assets_.Write("Config/CarList.json",
                  R"([{"id": 1, "carLevel": "C", "totalOil": 5},
                      {"id": 2, "carName": "Two", "carLevel": "B", "needCard": "many", "totalOil": 6.0},
                      7])");
    engine::LogCapture log;
    LoadCars();
    ASSERT_EQ(cars().carDataList.size(), 2u);
    const auto* two = cars().GetCarData(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->carName, "Two");
    EXPECT_EQ(two->needCard, 0);
    EXPECT_EQ(two->totalOil, 6) << "a whole number written as a real still reads";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "needCard"));
    // Elements are counted from 0, so the bare 7, third in the list, is element 2.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "element 2"));
}

TEST_F(CarLoadTest, ASelectedCarThatIsNotListedFallsBackToTheFirstCar) {
    WriteCars({{"C", 0, 5}, {"C", 10, 5}});
    // Neither listed car has id 9.
    store().SetData(keys::kCarId, 9);
    LoadCars();
    EXPECT_EQ(tempolane::Global::Instance().selectCarId, 1);
    EXPECT_TRUE(cars().GetCarData(1)->isSelected);
}

TEST_F(CarLoadTest, OneUnreadableSavedEntryCostsOnlyItselfAndTheOriginalIsKeptAside) {
    struct Case {
        const char* key;
        const char* saved;
    };
    // Each case spoils only the entry of car 3: 2.5 is not a whole number, and 0 is not a boolean.
    const Case cases[] = {{keys::kOwnCarDic, R"({"1":0,"2":7,"3":2.5})"},
                          {keys::kUnlockCarDic, R"({"1":true,"2":true,"3":0})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WriteCars({{"C", 0, 5}, {"B", 7, 6}, {"S", 20, 7}});
        LoadCars();
        // Both maps are set to good values first, because the store carries over between rounds;
        // then one is overwritten with raw JSON, which lets the wrongly typed value in.
        store().SetData(keys::kOwnCarDic, std::map<int, int>{{1, 0}, {2, 7}, {3, 0}});
        store().SetData(keys::kUnlockCarDic, std::map<int, bool>{{1, true}, {2, true}, {3, false}});
        store().SetData(c.key, engine::Json::parse(c.saved));
        SaveAndRestart();

        LoadCars();
        const auto* two = cars().GetCarData(2);
        ASSERT_TRUE(two);
        EXPECT_EQ(two->ownCard, 7);
        EXPECT_TRUE(two->isUnlock);
        EXPECT_FALSE(cars().GetCarData(3)->isUnlock);
        EXPECT_EQ(cars().GetCarData(3)->ownCard, 0);
        // Compared as exact text, so the saved strings above are written without spaces and with
        // their keys in order.
        EXPECT_EQ(engine().prefs().GetString("data." + std::string(c.key) + ".damaged"), c.saved);
        EXPECT_EQ(store().GetRawData(c.key)->size(), 3u) << "the rebuilt map is written back";
        engine().prefs().Delete("data." + std::string(c.key) + ".damaged");
    }
}

TEST_F(CarLoadTest, ARepeatedCarIdKeepsTheFirstCarSoLookupsFindIt) {
    // Id 1 stands last, so finding it also shows that lookups go by id and not by position.
    assets_.Write("Config/CarList.json",
                  R"([{"id": 2, "carName": "First", "carLevel": "C", "totalOil": 5},
                      {"id": 2, "carName": "Second", "carLevel": "C", "totalOil": 5},
                      {"id": 1, "carName": "One", "carLevel": "C", "totalOil": 5}])");
    engine::LogCapture log;
    LoadCars();
    ASSERT_EQ(cars().carDataList.size(), 2u);
    EXPECT_EQ(cars().GetCarData(2)->carName, "First");
    EXPECT_EQ(cars().GetCarData(1)->carName, "One");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "id 2 is repeated"));
}

}  // namespace
