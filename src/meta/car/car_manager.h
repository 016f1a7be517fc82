#pragma once
// The garage: the car list, the player's progress on each car (unlocked,
// cards, fuel) and the fuel that comes back one unit per 300 counted seconds,
// while the game runs (a 1-second tick on the task host) and, counted once at
// the next start, while it was closed.

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "engine/tasks/tasks.h"
#include "meta/car/car_data.h"

namespace tempolane {

class CarManager {
  public:
    static CarManager& Instance();

    std::vector<CarData> carDataList;      // file order
    std::map<int, bool> unlockCarDic;      // car id -> unlocked
    std::map<int, int> ownCarDic;          // car id -> cards
    std::map<int, int> oilCarDic;          // car id -> fuel units
    std::map<int, int> oilLastTimeDic;     // car id -> last refill count, unix seconds
    std::map<int, int> oilRestoreTimeDic;  // car id -> seconds counted to the next unit
    std::map<int, bool> favouriteCarDic;   // car id -> favourite (kept, not used)
    int oilRestoreTime = 300;              // seconds per fuel unit
    std::vector<int> initCars{1};          // unlocked on a fresh save

    // Loads the car list and the progress, then starts the refill tick.
    // `finished` is called once, also when the list is missing or unreadable
    // (the garage is then empty and the saved progress is left untouched).
    void Init(std::function<void()> finished);
    void LoadCarData(std::function<void()> finished);

    // Null when no car has the id.
    CarData* GetCarData(int id);
    // Unlocked first, then enough cards first, then grade C, B, A, S, then file order.
    std::vector<CarData*> GetSortedCarDataList();
    std::vector<CarData*> GetOwnCarDataList();
    std::vector<CarData*> GetCarDataByRank(std::string_view rank);
    // The neighbours for the home screen's arrows, wrapping at both ends.
    CarData* GetLeftCarData(int carId);
    CarData* GetRightCarData(int carId);

    // Takes `oil` units for a level; false (and nothing changed) when the car has too little.
    bool UseCarOil(int id, int oil);
    // What a take changed, so that a level that never began can give it back.
    struct OilReceipt {
        int id = 0;
        int oil = 0;
        bool clockStarted = false;  // the take emptied a full tank and so started the refill clock
        int lastTime = 0;           // the refill clock as it was before the take
        int restoreTime = 0;
    };
    // UseCarOil that also hands back what it changed; nothing when it fails.
    std::optional<OilReceipt> TakeCarOil(int id, int oil);
    // Gives the fuel back (never beyond the tank) and, when the take started
    // the refill clock, puts the clock back as it was.
    void ReturnCarOil(const OilReceipt& receipt);
    // Fills the tank (refuel advert); the refill clock is not touched.
    void FullCarOil(int id);
    // Seconds until the next unit; 0 when the car is locked or full.
    int GetRestoreOilTime(int carId);

    // Credits cards; they never unlock a car by themselves.
    void AddCard(int cardId, int count);
    // The first car in file order that is locked and has enough cards, or -1.
    int GetCanUnlockCarData();
    // Stores the car's lock and fires onCarUnlocked when it unlocks.
    void SetUnlockCar(int id, bool isUnlock);
    // A car was unlocked (its id): whatever shows what can be unlocked refreshes.
    engine::Signal<int> onCarUnlocked;
    // Makes an unlocked car the one the player drives: Global.selectCarId, the
    // cars' isSelected marks and "carId", written to the device at once so the
    // choice survives a restart. A locked or unknown car is refused (false).
    bool SelectCar(int id);

    // The card roll: one grade picked by `rateList` (weights of C, B, A, S),
    // then countMin..countMax cards for locked cars of that grade, merged per
    // car. Cards that find no locked car have id -1; `carId` > 0 sends every
    // card to that car.
    std::vector<CarCardData> GetCardData(int countMin, int countMax,
                                         const std::vector<float>& rateList, int carId);

  private:
    void OnCarListLoaded(std::vector<CarData> cars, const std::function<void()>& finished);
    void LoadProgress(int now);
    void ApplyOfflineRefill(int now);
    void CopyProgressToCars();
    void StartRefill();
    void RefillTick();
    void SaveOil();
    bool IsUnlocked(int id) const;

    engine::TaskId refillTask_ = 0;
    // The list load and the refill tick check it, so neither reaches a manager that is gone.
    engine::Lifetime lifetime_;
};

}  // namespace tempolane
