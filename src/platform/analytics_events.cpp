/*
 * Translates game values into the numbers, scene names and levels that analytics events carry, and
 * builds their parameter lists. The functions keep no state and send nothing; a sender takes the
 * list from a builder and, for a level's progress, the level from GameLevel.
 */
#include "platform/analytics_events.h"

namespace tempolane::analytics {

int32_t LevelMode(std::string_view difficulty) {
    if (difficulty == "hard") return 2;
    if (difficulty == "crazy") return 3;
    // Matching is exact, so "Hard" with a capital also ends up as 1, the same as "easy".
    return 1;
}

int32_t BuyBoxId(std::string_view productId) {
    if (productId == "iap.coin1") return 1;
    if (productId == "iap.coin2") return 2;
    if (productId == "iap.coin3") return 3;
    return 0;
}

EventLevel GameLevel(std::string_view action) {
    // action is a string_view, so these comparisons are by text and not by pointer. Start, win,
    // fail and unknown actions get the milestone level.
    if (action == kActionTap || action == kActionBack) return kClickLevel;
    return kMilestoneLevel;
}

const char* ResultScene(bool win) {
    return win ? kWinPanel : kFailPanel;
}

KVItems FirstFrameItems() {
    return KVItems().Add(kFrame, 1);
}

KVItems LoadItems(float secondsSinceBoot) {
    return KVItems().Add(kTime, secondsSinceBoot);
}

KVItems GameItems(int32_t levelMode, int32_t levelId, std::string_view carName,
                  std::string_view action) {
    return KVItems()
        .Add(kLevelMode, levelMode)
        .Add(kLevelId, levelId)
        .Add(kCarName, carName)
        .Add(kGameAction, action);
}

KVItems GameEndItems(int32_t levelMode, int32_t levelId, std::string_view carName, int32_t endTime,
                     std::string_view action) {
    return KVItems()
        .Add(kLevelMode, levelMode)
        .Add(kLevelId, levelId)
        .Add(kCarName, carName)
        .Add(kEndTime, endTime)
        .Add(kGameAction, action);
}

KVItems UnlockSongItems(std::string_view songName) {
    return KVItems().Add(kSongName, songName);
}

KVItems UnlockCarItems(std::string_view carName) {
    return KVItems().Add(kCarName, carName);
}

KVItems UiItems(std::string_view scene, std::string_view action) {
    return KVItems().Add(kScene, scene).Add(kUiAction, action);
}

KVItems ShopBoxItems(std::string_view productId) {
    // A product outside the three known ids still gets its item, with the value 0.
    return KVItems().Add(kBuyBoxId, BuyBoxId(productId));
}

KVItems ShopSongItems(int32_t productId) {
    // Products 4, 5 and 6 give 1, 2 and 3. The value is a number here, whereas UnlockSongItems
    // puts text under the same key.
    return KVItems().Add(kSongName, productId - 3);
}

}  // namespace tempolane::analytics
