#pragma once
// The one way a screen starts a level of a song with a car: it takes one unit
// of the car's fuel (once), marks the start under way, shows the loading
// screen, loads the song into the music player and opens the HUD with a new
// start. A song that cannot be loaded takes nothing: the loading screen goes,
// the fuel comes back (with the refill clock as it was) and a toast says so.
// An empty tank opens the fuel tip screen and changes nothing else.
//
//   LevelStart start(song.id);
//   start.delay = 0.5f;               // the fuel drop
//   start.from = Ref<ViewBase>(this);  // hidden once the HUD is up
//   LevelLauncher::Instance().Start(std::move(start));

#include <functional>
#include <optional>

#include "engine/scene/object.h"
#include "engine/tasks/tasks.h"
#include "meta/car/car_manager.h"

namespace tempolane {

class ViewBase;

// Why a start was or was not taken on.
enum class LaunchResult {
    Started = 0,      // fuel taken; the level follows (or the start fails and refunds)
    Busy = 1,         // another start is under way; nothing changed
    NoFuel = 2,       // the car's tank is empty: the fuel tip opens
    UnknownSong = 3,  // no playable song or car by that id; nothing changed
};

struct LevelStart {
    explicit LevelStart(int song) : songId(song) {}

    int songId = -1;
    // The car that pays; -1 takes Global.selectCarId.
    int carId = -1;
    // Seconds between taking the fuel and loading the song (the home screen's
    // flying fuel drop); the music keeps playing until then.
    float delay = 0.0f;
    // The screen the level is started from; hidden (animated) once the HUD is up.
    engine::Ref<ViewBase> from;
    // Called once when a Started start ends: true when the HUD has begun the
    // level, false when the song did not load and the fuel was given back.
    std::function<void(bool)> done;
};

class LevelLauncher {
  public:
    // The fuel tip screen, opened by name: another module builds it.
    static constexpr const char* kOilTipsView = "OilTipsView";
    // The HUD settles this long before the start screen goes and the level begins.
    static constexpr float kHudSettle = 0.1f;

    static LevelLauncher& Instance();

    LevelLauncher() = default;
    LevelLauncher(const LevelLauncher&) = delete;
    LevelLauncher& operator=(const LevelLauncher&) = delete;

    LaunchResult Start(LevelStart start);
    // From the fuel being taken until the song has loaded (or failed to).
    bool isStarting() const { return starting_.has_value(); }

    // The fuel tip screen, or when it cannot be shown, a toast that the tank is empty.
    static void ShowNoFuel();

  private:
    struct Under {
        LevelStart start;
        CarManager::OilReceipt receipt;
    };

    void Load();
    void OnLoaded(bool ok);
    static void GiveBack(const CarManager::OilReceipt& receipt,
                         const std::function<void(bool)>& done);

    std::optional<Under> starting_;
    engine::TaskId delayTask_ = 0;
    // Loads and timed tasks check it, so none reaches a launcher that is gone.
    engine::Lifetime lifetime_;
};

}  // namespace tempolane
