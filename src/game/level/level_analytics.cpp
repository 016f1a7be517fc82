/*
 * Reports the song and car chosen at the moment of the call: their ids come from the global state,
 * the records from the two managers, and the item list built from them goes out as one event.
 */
#include "game/level/level_analytics.h"

#include "core/global.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"

namespace tempolane::level {

void SendGameEvent(std::string_view action, std::optional<int> endTime) {
    const Global& global = Global::Instance();
    MusicData* song = MusicManager::Instance().GetMusicData(global.musicId);
    CarData* car = CarManager::Instance().GetCarData(global.selectCarId);
    if (!song || !car) return;
    const int32_t mode = analytics::LevelMode(song->difficulty);
    // The optional itself is tested, not its number, so an end time of 0 still selects the list
    // with an end time.
    KVItems items = endTime
                        ? analytics::GameEndItems(mode, song->id, car->carName, *endTime, action)
                        : analytics::GameItems(mode, song->id, car->carName, action);
    BrisolSdk::Instance().DoEventMultiple(analytics::kGame, items, analytics::GameLevel(action));
}

}  // namespace tempolane::level
