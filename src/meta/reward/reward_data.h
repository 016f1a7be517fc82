#pragma once
// Reward rows (what a shop product, the reward box or the first-win gift
// offers) and rolled rewards (what the player actually gets).

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fields.h"

namespace tempolane {

// Values of RewardData::type and RewardItemData::type.
enum class RewardType { Coin = 0, Note = 1, Card = 2 };

struct RewardData {
    int type = 0;  // RewardType; other values roll nothing
    std::string name;
    std::string desc;
    int countMin = 0;
    int countMax = 0;  // inclusive
    std::string icon;
    int carId = -1;  // card rows: -1 = random locked cars, > 0 = every card to this car
    int cWeight = 0;
    int bWeight = 0;
    int aWeight = 0;
    int sWeight = 0;

    // The copy a roll works on: every field but carId, which stays -1, so a
    // car written in the shop list never steers a box or shop roll.
    static RewardData RollCopy(const RewardData& data);
    static std::vector<RewardData> RollCopies(const std::vector<RewardData>& rows);

    // One row of a reward list in a data file.
    static RewardData From(const engine::Fields& fields);
};

struct RewardItemData {
    int type = 0;
    int cardId = -1;  // the car for cards, 0 for coins and notes
    int count = 0;

    RewardItemData() = default;
    RewardItemData(int type, int count, int cardId) : type(type), cardId(cardId), count(count) {}
    bool operator==(const RewardItemData&) const = default;
};

}  // namespace tempolane
