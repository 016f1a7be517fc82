#pragma once
// Every key the game keeps in the store, with the type it is read as.

namespace tempolane::keys {

inline constexpr const char* kPrefsEntry = "data";  // the preference that holds the whole store

inline constexpr const char* kUnlockMusicDic = "unlockMusicDic";        // song id -> bool
inline constexpr const char* kStarMusicDic = "starMusicDic";            // song id -> int (0..3)
inline constexpr const char* kFavouriteMusicDic = "favouriteMusicDic";  // song id -> bool
inline constexpr const char* kUnlockCarDic = "unlockCarDic";            // car id -> bool
inline constexpr const char* kOwnCarDic = "ownCarDic";                  // car id -> int (cards)
inline constexpr const char* kOilCarDic = "oilCarDic";                  // car id -> int (fuel)
inline constexpr const char* kOilLastTimeDic = "oilLastTimeDic";        // car id -> int (unix s)
inline constexpr const char* kOilRestoreTimeDic = "oilRestoreTimeDic";  // car id -> int (s)
inline constexpr const char* kFavouriteCarDic = "favouriteCarDic";      // car id -> bool
inline constexpr const char* kCarId = "carId";                          // int, default 1
inline constexpr const char* kCoin = "coin";                            // int, default 0
inline constexpr const char* kNote = "note";                            // int, default 0
inline constexpr const char* kGuideId = "guideId";                      // int, default -1
inline constexpr const char* kBoxProgress = "boxProgress";              // float, default 0
// Set when the first-win gift's cards are credited, so that a restart before
// the guide step is saved never grants them twice.
inline constexpr const char* kFirstWinGiftGranted = "firstWinGiftGranted";  // bool, default false
inline constexpr const char* kNowPlayId = "nowPlayId";                  // int, default 1
inline constexpr const char* kSoundVolume = "soundVolume";              // float, default 1
// How much later than the device says the player hears the sound (Bluetooth,
// a TV); the level clock lags the song by this much.
inline constexpr const char* kLatencyMs = "latencyMs";  // int milliseconds, default 0
inline constexpr const char* kVibrate = "vibrate";      // bool, default true

}  // namespace tempolane::keys
