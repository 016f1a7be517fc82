#pragma once
// Every analytics event the game sends: event names, parameter keys, fixed
// values and levels, with builders that put the keys in the order the
// platform expects. Senders use these and nothing else.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kv_items.h"
#include "platform/sdk_types.h"

namespace tempolane::analytics {

// Levels: clicks and in-level steps are Level_0, milestones Level_6.
inline constexpr EventLevel kClickLevel = EventLevel::Level_0;
inline constexpr EventLevel kMilestoneLevel = EventLevel::Level_6;

// "FirstFrame" {"frame": 1}, Level_6: the boot component is created.
inline constexpr const char* kFirstFrame = "FirstFrame";
inline constexpr const char* kFrame = "frame";

// "Load" {"time": seconds since boot, as a float}, Level_6: the first screen
// after loading is shown.
inline constexpr const char* kLoad = "Load";
inline constexpr const char* kTime = "time";

// "Game": one level's progress.
inline constexpr const char* kGame = "Game";
inline constexpr const char* kLevelMode = "level_mode";
inline constexpr const char* kLevelId = "level_id";
inline constexpr const char* kCarName = "car_name";
inline constexpr const char* kEndTime = "end_time";
inline constexpr const char* kGameAction = "game_action";
inline constexpr const char* kActionStart = "start";  // HUD reset for a new level, Level_6
inline constexpr const char* kActionTap = "tap";      // play starts, or a revive, Level_0
inline constexpr const char* kActionWin = "win";      // with end_time, Level_6
inline constexpr const char* kActionFail = "fail";    // with end_time, Level_6
inline constexpr const char* kActionBack = "back";    // with end_time, Level_0

// "Unlock" {"song_name": title} or {"car_name": name}, Level_0.
inline constexpr const char* kUnlock = "Unlock";
inline constexpr const char* kSongName = "song_name";

// "UI" {"scene", "ui_action"}, Level_0.
inline constexpr const char* kUi = "UI";
inline constexpr const char* kScene = "scene";
inline constexpr const char* kUiAction = "ui_action";
inline constexpr const char* kMainPanel = "mainPanel";
inline constexpr const char* kWinPanel = "winPanel";
inline constexpr const char* kFailPanel = "failPanel";
inline constexpr const char* kRevivePanel = "revivePanel";
inline constexpr const char* kShow = "show";
inline constexpr const char* kHide = "hide";
inline constexpr const char* kClickAll = "click_all";
inline constexpr const char* kClickHot = "click_hot";
inline constexpr const char* kClickFavorite = "click_favorite";
inline constexpr const char* kClickMusic = "click_music";
inline constexpr const char* kClickCar = "click_car";
inline constexpr const char* kClickShop = "click_shop";
inline constexpr const char* kClickBack = "click_back";
inline constexpr const char* kClickReplay = "click_replay";
inline constexpr const char* kClickNext = "click_next";
inline constexpr const char* kClickOther = "click_other";
inline constexpr const char* kClickThanks = "click_thanks";
// The action of song-list tab 0, 1, 2 and of bottom-bar tab 0, 1, 2 (scene mainPanel).
inline constexpr std::array<const char*, 3> kSongTabActions{kClickAll, kClickHot, kClickFavorite};
inline constexpr std::array<const char*, 3> kBottomTabActions{kClickMusic, kClickCar, kClickShop};

// "Shop" {"buy_box_id": 1..3 or 0} for a store purchase, or {"song_name":
// product id - 3} for products 4 to 6 bought successfully, Level_0.
inline constexpr const char* kShop = "Shop";
inline constexpr const char* kBuyBoxId = "buy_box_id";

// 1 for "easy", 2 for "hard", 3 for "crazy", 1 for anything else.
int32_t LevelMode(std::string_view difficulty);
// 1, 2, 3 for "iap.coin1", "iap.coin2", "iap.coin3", else 0.
int32_t BuyBoxId(std::string_view productId);
// The level of a "Game" event with this action.
EventLevel GameLevel(std::string_view action);
// "winPanel" after a win, "failPanel" after a loss.
const char* ResultScene(bool win);

KVItems FirstFrameItems();
KVItems LoadItems(float secondsSinceBoot);
// "start" and "tap".
KVItems GameItems(int32_t levelMode, int32_t levelId, std::string_view carName,
                  std::string_view action);
// "win", "fail" and "back": the level clock in whole seconds goes before the action.
KVItems GameEndItems(int32_t levelMode, int32_t levelId, std::string_view carName, int32_t endTime,
                     std::string_view action);
KVItems UnlockSongItems(std::string_view songName);
KVItems UnlockCarItems(std::string_view carName);
KVItems UiItems(std::string_view scene, std::string_view action);
KVItems ShopBoxItems(std::string_view productId);
KVItems ShopSongItems(int32_t productId);

}  // namespace tempolane::analytics
