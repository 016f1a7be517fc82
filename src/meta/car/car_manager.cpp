/*
 * Joins the car list with the player's stored progress and keeps both in step while the game runs.
 * A load goes from LoadCarData through OnCarListLoaded to LoadProgress, then copies the maps into
 * the cars and starts the refill tick. The maps keyed by car id are what gets stored; the matching
 * CarData fields are copies for readers, so a change has to reach the map, the car and the store.
 * The CarData pointers handed out point into carDataList and stop being valid when the list is
 * loaded again.
 */
#include "meta/car/car_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/save_keys.h"
#include "core/utils.h"
#include "engine/log/log.h"
#include "engine/time/random.h"
#include "core/global.h"
#include "meta/data/record_list.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"

namespace tempolane {
namespace {

// The order matters twice: GetCardData matches weights to grades by position, and
// GetSortedCarDataList lists the groups in this order.
constexpr std::array<const char*, 4> kGrades{"C", "B", "A", "S"};
// Far above any tank's worth of seconds, far below overflow of the per-second count.
constexpr int64_t kMaxCountedSeconds = 1 << 30;

// The stored map under `key` with an entry for every car. Entries the store
// lacks (a fresh save, cars added to the list, an unreadable entry, which the
// store drops and keeps aside) get the car's
// fresh value and the map goes back to the store at once; entries of cars no
// longer listed are kept, so a car that comes back finds its progress.
template <class V, class Fresh>
std::map<int, V> LoadMap(const char* key, const std::vector<CarData>& cars, Fresh fresh) {
    DataManager& store = DataManager::Instance();
    std::map<int, V> map;
    if (store.HasData(key)) map = store.GetData<std::map<int, V>>(key, {});
    int added = 0;
    // try_emplace leaves a stored value alone and reports true only for a new key. With {1: 5}
    // stored and cars 1 and 2 holding 10 units each, the fuel map becomes {1: 5, 2: 10} and
    // `added` is 1.
    for (const CarData& car : cars)
        if (map.try_emplace(car.id, fresh(car)).second) ++added;
    if (added > 0) {
        store.SetData(key, map);
        engine::Log::Info("CarManager: \"" + std::string(key) + "\" got fresh entries for " +
                          std::to_string(added) + " car(s)");
    }
    return map;
}

// Only the first mismatch is logged and loading goes on. GetCarData copes with any order, but the
// left and right neighbours are found by adding to or subtracting from the id.
void CheckIds(const std::vector<CarData>& cars) {
    for (size_t i = 0; i < cars.size(); ++i) {
        if (cars[i].id != static_cast<int>(i) + 1) {
            engine::Log::Warning("CarList.json: cars should have the ids 1..N in order; element " +
                                 std::to_string(i) + " has id " + std::to_string(cars[i].id) +
                                 ", so the garage arrows may skip cars");
            return;
        }
    }
}

}  // namespace

CarManager& CarManager::Instance() {
    return GameContext::Current().Get<CarManager>();
}

void CarManager::Init(std::function<void()> finished) {
    LoadCarData(std::move(finished));
}

void CarManager::LoadCarData(std::function<void()> finished) {
    // The list is empty from here until the load completes, so GetCarData returns null in between.
    carDataList.clear();
    LoadRecordList<CarData>(address::kCarList, "CarManager",
                            [this, life = engine::Ref<engine::Lifetime>(&lifetime_),
                             finished = std::move(finished)](std::vector<CarData> cars) {
                                // If the manager is gone, `finished` is not called either.
                                if (life) OnCarListLoaded(std::move(cars), finished);
                            });
}

void CarManager::OnCarListLoaded(std::vector<CarData> cars, const std::function<void()>& finished) {
    if (cars.empty()) {
        // Without cars the saved progress is not touched: rebuilding it against
        // an empty list would throw away every car the player has.
        engine::Log::Error(
            "CarManager: the garage is empty and the saved cars are kept as they are");
        if (finished) finished();
        return;
    }
    CheckIds(cars);
    // LoadProgress reads carDataList, so the list must be in place first. The copy then needs the
    // filled maps, and the tick starts last, on complete data.
    carDataList = std::move(cars);
    LoadProgress(Utils::GetNowTime());
    CopyProgressToCars();
    StartRefill();
    if (finished) finished();
}

void CarManager::LoadProgress(int now) {
    const std::vector<CarData>& cars = carDataList;
    unlockCarDic = LoadMap<bool>(keys::kUnlockCarDic, cars, [this](const CarData& car) {
        return std::find(initCars.begin(), initCars.end(), car.id) != initCars.end();
    });
    ownCarDic = LoadMap<int>(keys::kOwnCarDic, cars, [](const CarData&) { return 0; });
    oilCarDic =
        LoadMap<int>(keys::kOilCarDic, cars, [](const CarData& car) { return car.totalOil; });
    // A car new to the map starts at `now`, so the offline count below finds no elapsed time for
    // it.
    oilLastTimeDic =
        LoadMap<int>(keys::kOilLastTimeDic, cars, [now](const CarData&) { return now; });
    oilRestoreTimeDic =
        LoadMap<int>(keys::kOilRestoreTimeDic, cars, [](const CarData&) { return 0; });
    favouriteCarDic =
        LoadMap<bool>(keys::kFavouriteCarDic, cars, [](const CarData&) { return false; });

    for (const CarData& car : cars) {
        int& fuel = oilCarDic[car.id];
        // Stored fuel can exceed the tank if the list now gives a smaller one: 12 units in a tank
        // of 10 become 10. The inner max keeps the upper bound from falling below 0, which clamp
        // requires.
        fuel = std::clamp(fuel, 0, std::max(car.totalOil, 0));
    }
    ApplyOfflineRefill(now);
    SaveOil();

    Global& global = Global::Instance();
    global.selectCarId = DataManager::Instance().GetData<int>(keys::kCarId, 1);
    if (!GetCarData(global.selectCarId)) {
        engine::Log::Warning("CarManager: the selected car " + std::to_string(global.selectCarId) +
                             " is not in the car list; car " + std::to_string(cars.front().id) +
                             " is used");
        // The fallback goes only into Global; the stored choice is not rewritten here.
        global.selectCarId = cars.front().id;
    }
}

// The time since each car's last refill count, the closed time included, is
// counted once here; the next tick turns it into fuel.
void CarManager::ApplyOfflineRefill(int now) {
    bool clockWentBack = false;
    for (const CarData& car : carDataList) {
        int& restore = oilRestoreTimeDic[car.id];
        int& last = oilLastTimeDic[car.id];
        // The subtraction is done in 64 bits so that a far-off stored time cannot overflow an int.
        int64_t elapsed = static_cast<int64_t>(now) - last;
        // A device clock set back would otherwise make the count negative and
        // hold the refill back for as long as the clock was moved.
        if (elapsed < 0) {
            clockWentBack = true;
            elapsed = 0;
        }
        // With 100 seconds already counted and 1000 elapsed, the count becomes 1100; the next tick
        // makes it 1101, pays 3 units at 300 seconds each and keeps 201. Locked and full cars gain
        // seconds too, but UseCarOil zeroes the count when fuel is taken from a full tank.
        restore = static_cast<int>(
            std::clamp(std::max<int64_t>(restore, 0) + elapsed, int64_t{0}, kMaxCountedSeconds));
        // Moving the mark to `now` prevents the same stretch from being counted again at the next
        // load.
        last = now;
    }
    if (clockWentBack)
        engine::Log::Warning(
            "CarManager: the device clock is behind the last fuel count; "
            "the time in between is not counted");
}

void CarManager::CopyProgressToCars() {
    int selected = Global::Instance().selectCarId;
    for (CarData& car : carDataList) {
        // LoadMap has given every listed car an entry, so these lookups add nothing to the maps.
        car.curOil = oilCarDic[car.id];
        car.isUnlock = unlockCarDic[car.id];
        car.ownCard = ownCarDic[car.id];
        car.isSelected = car.id == selected;
    }
}

void CarManager::StartRefill() {
    CoroutineManager* host = CoroutineManager::Instance();
    if (!host) {
        engine::Log::Error(
            "CarManager: no task host in the scene; fuel only comes back at the next start");
        return;
    }
    // A second load replaces the running tick instead of adding another.
    if (refillTask_ != 0) host->StopCoroutine(refillTask_);
    // The returned id is kept so that a later load can stop this tick; 0 means none has been
    // started.
    refillTask_ = host->StartCoroutine(
        Routine{1.0f, 1.0f, [this, life = engine::Ref<engine::Lifetime>(&lifetime_)] {
                    if (life) RefillTick();
                }});
}

// Only a car short of fuel counts; with every car full the tick changes
// nothing and writes nothing (a level runs with a full car).
void CarManager::RefillTick() {
    int now = Utils::GetNowTime();
    bool counted = false;
    for (auto& [id, fuel] : oilCarDic) {
        // The map also holds cars no longer listed, which have no CarData and are skipped with
        // their fuel unchanged.
        const CarData* car = GetCarData(id);
        if (!car || !IsUnlocked(id) || fuel >= car->totalOil) continue;
        counted = true;
        int& restore = oilRestoreTimeDic[id];
        // Each tick adds one second whatever the device clock says, so changing the clock during
        // play does not speed up the refill.
        restore = static_cast<int>(std::min<int64_t>(int64_t{restore} + 1, kMaxCountedSeconds));
        // Keeping the mark current while counting means the next start adds only the time after
        // the last tick.
        oilLastTimeDic[id] = now;
        if (restore >= oilRestoreTime) {
            // Usually this is one unit, when the count goes from 299 to 300. After time away it
            // can be more: 950 seconds give 3 units and leave 50 towards the next, while the tank
            // size caps the fuel.
            int units = restore / oilRestoreTime;
            fuel = static_cast<int>(std::min<int64_t>(int64_t{fuel} + units, car->totalOil));
            restore %= oilRestoreTime;
        }
    }
    if (!counted) return;
    for (CarData& car : carDataList)
        if (auto it = oilCarDic.find(car.id); it != oilCarDic.end()) car.curOil = it->second;
    // Saving on each counted tick keeps the partial count too, not just whole units.
    SaveOil();
}

// The fuel and its two clock maps are stored together because the next start combines them; fuel
// saved with an older count could be paid out twice.
void CarManager::SaveOil() {
    DataManager& store = DataManager::Instance();
    store.SetData(keys::kOilCarDic, oilCarDic);
    store.SetData(keys::kOilLastTimeDic, oilLastTimeDic);
    store.SetData(keys::kOilRestoreTimeDic, oilRestoreTimeDic);
}

bool CarManager::IsUnlocked(int id) const {
    // find is used because operator[] would insert an entry for an unknown id; such a car counts
    // as locked.
    auto it = unlockCarDic.find(id);
    return it != unlockCarDic.end() && it->second;
}

CarData* CarManager::GetCarData(int id) {
    // Cars are listed in id order, so the car is usually at position id - 1.
    if (id >= 1 && static_cast<size_t>(id) <= carDataList.size() && carDataList[id - 1].id == id)
        return &carDataList[id - 1];
    for (CarData& car : carDataList)
        if (car.id == id) return &car;
    return nullptr;
}

// The keys are applied from least to most important, and each stable sort keeps the earlier order
// among equals. Take a locked C with enough cards, a locked B without and an unlocked S: the grade
// order is C, B, S, and the last sort makes it S, C, B. A car whose grade is not in kGrades does
// not appear.
std::vector<CarData*> CarManager::GetSortedCarDataList() {
    std::vector<CarData*> sorted;
    for (const char* grade : kGrades) {
        std::vector<CarData*> group = GetCarDataByRank(grade);
        sorted.insert(sorted.end(), group.begin(), group.end());
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const CarData* a, const CarData* b) {
        return a->HasEnoughCards() && !b->HasEnoughCards();
    });
    std::stable_sort(sorted.begin(), sorted.end(), [](const CarData* a, const CarData* b) {
        return a->isUnlock && !b->isUnlock;
    });
    return sorted;
}

std::vector<CarData*> CarManager::GetOwnCarDataList() {
    std::vector<CarData*> own;
    for (CarData& car : carDataList)
        if (car.isUnlock) own.push_back(&car);
    return own;
}

std::vector<CarData*> CarManager::GetCarDataByRank(std::string_view rank) {
    std::vector<CarData*> cars;
    for (CarData& car : carDataList)
        if (car.carLevel == rank) cars.push_back(&car);
    return cars;
}

CarData* CarManager::GetLeftCarData(int carId) {
    int count = static_cast<int>(carDataList.size());
    // With five cars, the left of car 1 is car 5 and GetRightCarData takes car 5 back to car 1. An
    // empty list gives null in both.
    return GetCarData(carId <= 1 ? count : carId - 1);
}

CarData* CarManager::GetRightCarData(int carId) {
    int count = static_cast<int>(carDataList.size());
    return GetCarData(carId >= count ? 1 : carId + 1);
}

bool CarManager::UseCarOil(int id, int oil) {
    auto fuel = oilCarDic.find(id);
    CarData* car = GetCarData(id);
    // All the refusals are checked before anything is written, so a failed call leaves the fuel
    // and the clock as they were. A take of 0 units is accepted.
    if (fuel == oilCarDic.end() || !car || oil < 0 || fuel->second < oil) return false;
    // This has to be tested before the subtraction, which would hide that the tank was full.
    if (fuel->second >= car->totalOil) {
        // A full tank starts the refill clock now; one already counting keeps its count.
        oilLastTimeDic[id] = Utils::GetNowTime();
        oilRestoreTimeDic[id] = 0;
    }
    fuel->second -= oil;
    car->curOil = fuel->second;
    SaveOil();
    return true;
}

std::optional<CarManager::OilReceipt> CarManager::TakeCarOil(int id, int oil) {
    OilReceipt receipt{id, oil};
    const CarData* car = GetCarData(id);
    auto fuel = oilCarDic.find(id);
    // The test is the same one UseCarOil makes, and the receipt is filled before that call because
    // the call overwrites both clock values.
    receipt.clockStarted = car && fuel != oilCarDic.end() && fuel->second >= car->totalOil;
    if (auto last = oilLastTimeDic.find(id); last != oilLastTimeDic.end()) receipt.lastTime = last->second;
    if (auto counted = oilRestoreTimeDic.find(id); counted != oilRestoreTimeDic.end())
        receipt.restoreTime = counted->second;
    if (!UseCarOil(id, oil)) return std::nullopt;
    return receipt;
}

void CarManager::ReturnCarOil(const OilReceipt& receipt) {
    CarData* car = GetCarData(receipt.id);
    auto fuel = oilCarDic.find(receipt.id);
    if (!car || fuel == oilCarDic.end()) {
        engine::Log::Warning("CarManager: ReturnCarOil for car " + std::to_string(receipt.id) +
                             ", which has no tank; nothing is given back");
        return;
    }
    // A unit may have come back since the take. In a tank of 5, taking 1 leaves 4, a tick restores
    // it to 5, and returning 1 still ends at 5.
    fuel->second = std::min(fuel->second + receipt.oil, car->totalOil);
    car->curOil = fuel->second;
    // A clock that was already running before the take is left alone, so the seconds counted since
    // then are not lost.
    if (receipt.clockStarted) {
        oilLastTimeDic[receipt.id] = receipt.lastTime;
        oilRestoreTimeDic[receipt.id] = receipt.restoreTime;
    }
    SaveOil();
}

bool CarManager::SelectCar(int id) {
    // Both tests are needed because unlockCarDic can still hold an unlocked car that is no longer
    // in the list.
    if (!GetCarData(id) || !IsUnlocked(id)) {
        engine::Log::Warning("CarManager: car " + std::to_string(id) +
                             " is not an unlocked car; the selection stays on car " +
                             std::to_string(Global::Instance().selectCarId));
        return false;
    }
    Global::Instance().selectCarId = id;
    for (CarData& car : carDataList) car.isSelected = car.id == id;
    DataManager& store = DataManager::Instance();
    store.SetData(keys::kCarId, id);
    store.SaveData();
    return true;
}

void CarManager::FullCarOil(int id) {
    CarData* car = GetCarData(id);
    if (!car) {
        engine::Log::Warning("CarManager: FullCarOil for car " + std::to_string(id) +
                             ", which is not in the car list");
        return;
    }
    oilCarDic[id] = car->totalOil;
    car->curOil = car->totalOil;
    // Only the fuel map is stored because the clock maps are unchanged. A leftover count is
    // cleared by the next UseCarOil, which finds the tank full.
    DataManager::Instance().SetData(keys::kOilCarDic, oilCarDic);
}

int CarManager::GetRestoreOilTime(int carId) {
    const CarData* car = GetCarData(carId);
    if (!car || !car->isUnlock || car->curOil >= car->totalOil) return 0;
    auto restore = oilRestoreTimeDic.find(carId);
    int counted = restore == oilRestoreTimeDic.end() ? 0 : restore->second;
    // Time away counted at start-up can exceed one unit until the next tick pays it out.
    return std::clamp(oilRestoreTime - counted, 0, oilRestoreTime);
}

void CarManager::AddCard(int cardId, int count) {
    CarData* car = GetCarData(cardId);
    if (!car) {
        engine::Log::Warning("CarManager: " + std::to_string(count) + " card(s) for car " +
                             std::to_string(cardId) + ", which is not in the car list; dropped");
        return;
    }
    int& cards = ownCarDic[cardId];
    // The sum is made in 64 bits and then limited, so a large credit stops at the int maximum and
    // a negative count cannot take the cards below 0.
    cards = static_cast<int>(
        std::clamp<int64_t>(int64_t{cards} + count, 0, std::numeric_limits<int>::max()));
    car->ownCard = cards;
    DataManager::Instance().SetData(keys::kOwnCarDic, ownCarDic);
}

int CarManager::GetCanUnlockCarData() {
    for (const CarData& car : carDataList)
        if (!car.isUnlock && car.HasEnoughCards()) return car.id;
    return -1;
}

void CarManager::SetUnlockCar(int id, bool isUnlock) {
    CarData* car = GetCarData(id);
    if (!car) {
        engine::Log::Warning("CarManager: SetUnlockCar for car " + std::to_string(id) +
                             ", which is not in the car list");
        return;
    }
    unlockCarDic[id] = isUnlock;
    if (isUnlock)
        BrisolSdk::Instance().DoEventMultiple(
            analytics::kUnlock, analytics::UnlockCarItems(car->carName), analytics::kClickLevel);
    car->isUnlock = isUnlock;
    DataManager::Instance().SetData(keys::kUnlockCarDic, unlockCarDic);
    // The signal comes last so that a listener asking for the next unlockable car sees the new
    // state in the map, the car and the store.
    if (isUnlock) onCarUnlocked.Invoke(id);
}

// This only rolls: no car is changed and no card is credited here, so the result has to go through
// AddCard to count.
std::vector<CarCardData> CarManager::GetCardData(int countMin, int countMax,
                                                 const std::vector<float>& rateList, int carId) {
    std::vector<std::string> grades(kGrades.begin(), kGrades.end());
    std::vector<float> weights(grades.size(), 0.0f);
    // A missing, negative, infinite or NaN rate becomes weight 0, and rates beyond the four grades
    // are ignored. If the weighted pick returns nothing, grade C is used.
    for (size_t i = 0; i < weights.size() && i < rateList.size(); ++i)
        weights[i] = std::isfinite(rateList[i]) ? std::max(rateList[i], 0.0f) : 0.0f;
    std::string grade = Utils::RandomGetListByWeight(grades, weights).value_or(grades.front());
    std::vector<CarData*> pool = GetCarDataByRank(grade);

    engine::Random& random = GameContext::Current().Service<engine::Random>();
    int n = random.Range(countMin, countMax);
    std::vector<CarCardData> cards;
    if (pool.empty() && n > 0)
        engine::Log::Warning("CarManager: no car of grade " + grade +
                             " for a card roll; its cards fall back");
    std::vector<bool> seen(pool.size(), false);
    size_t seenCount = 0;
    // When n is 0 or negative the loop does not run and the result is empty.
    while (static_cast<int>(cards.size()) < n) {
        // An empty grade counts as a grade whose every car is unlocked.
        if (pool.empty()) {
            cards.push_back({-1, 1});
            continue;
        }
        size_t i = static_cast<size_t>(random.Range(0, static_cast<int>(pool.size()) - 1));
        if (!pool[i]->isUnlock) {
            cards.push_back({pool[i]->id, 1});
            continue;
        }
        // Draws that hit an unlocked car are repeated, and only unlocked cars are marked as seen.
        // While one locked car remains, seenCount cannot reach the pool size, so the loop goes on
        // until it is drawn. With two unlocked cars and the draws A, A, B, the third draw yields
        // the first -1 card, and each later draw yields another.
        if (!seen[i]) {
            seen[i] = true;
            ++seenCount;
        }
        if (seenCount == pool.size()) cards.push_back({-1, 1});
    }
    // The override comes after the roll, so it also redirects the -1 cards and leaves the number
    // of cards as rolled.
    if (carId > 0)
        for (CarCardData& card : cards) card.id = carId;

    // Entries keep the order in which their ids first came up: single cards for 3, -1 and 3 become
    // two for 3 and one for -1.
    std::vector<CarCardData> merged;
    for (const CarCardData& card : cards) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const CarCardData& m) { return m.id == card.id; });
        if (same != merged.end())
            same->cardNum += card.cardNum;
        else
            merged.push_back(card);
    }
    return merged;
}

}  // namespace tempolane
