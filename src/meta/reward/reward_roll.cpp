/*
 * Rolling and granting are separate steps. RollRewards turns rows into items through the random
 * service and the car manager and writes no balance itself. GrantReward later takes one item and
 * either adds it to a stored balance and dispatches that balance's event, or hands the cards to
 * the car manager. BoxRewardRows and FirstWinGiftRows supply row lists in the form RollRewards
 * takes.
 */
#include "meta/reward/reward_roll.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/event_text.h"
#include "core/game_context.h"
#include "core/save_keys.h"
#include "engine/log/log.h"
#include "engine/time/random.h"
#include "meta/car/car_manager.h"
#include "meta/shop/shop_manager.h"

namespace tempolane::reward {
namespace {

bool IsCurrency(int type) {
    return type == static_cast<int>(RewardType::Coin) || type == static_cast<int>(RewardType::Note);
}

int RollCount(const RewardData& row) {
    return GameContext::Current().Service<engine::Random>().Range(row.countMin, row.countMax);
}

// The row that cards without a locked car turn into: the first row when it is
// a coin or note row, as the lists are written; else the first such row
// further down. A list with none has nothing to give in their place.
const RewardData* FallbackRow(const std::vector<RewardData>& rows) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [](const RewardData& row) { return IsCurrency(row.type); });
    // Points into the caller's list, so it is valid only while that vector lives unchanged.
    return it == rows.end() ? nullptr : &*it;
}

void RollCards(const RewardData& row, const std::vector<RewardData>& rows,
               std::vector<RewardItemData>& out) {
    std::vector<float> weights{static_cast<float>(row.cWeight), static_cast<float>(row.bWeight),
                               static_cast<float>(row.aWeight), static_cast<float>(row.sWeight)};
    auto cards = CarManager::Instance().GetCardData(row.countMin, row.countMax, weights, row.carId);
    for (const CarCardData& card : cards) {
        // An id of -1 marks cards that found no locked car. Their number is not carried over: 10
        // such cards with a coin row of 50 to 100 become one coin item of 50 to 100.
        if (card.id != -1) {
            out.emplace_back(static_cast<int>(RewardType::Card), card.cardNum, card.id);
            continue;
        }
        if (const RewardData* fallback = FallbackRow(rows)) {
            out.emplace_back(fallback->type, RollCount(*fallback), 0);
        } else {
            engine::Log::Warning("Reward: " + std::to_string(card.cardNum) +
                                 " card(s) found no locked car and the list has no coin or "
                                 "note row to give instead; they are dropped");
        }
    }
}

void AddToBalance(const char* key, const char* event, int count) {
    DataManager& store = DataManager::Instance();
    std::optional<int> read = store.ReadData<int>(key, 0);
    if (!read) {
        // Writing the grant over a balance that could not be read would lose it.
        engine::Log::Warning(std::string("Reward: the balance \"") + key + "\" cannot be read; " +
                             std::to_string(count) + " are not granted");
        return;
    }
    // Summed in 64 bits because an int sum could overflow: 2147483647 plus 25 gives 2147483672
    // here, and the clamp brings it back to 2147483647. The lower bound keeps a negative count
    // from taking the balance below 0.
    int64_t balance = int64_t{*read} + count;
    balance = std::clamp<int64_t>(balance, 0, std::numeric_limits<int>::max());
    store.SetData(key, static_cast<int>(balance));
    // Dispatched after the new balance is handed to the store, and not at all when the read
    // failed.
    EventManager::Dispatch(event);
}

}  // namespace

// Card rows also get the whole list, since the row they fall back on may stand before or after
// them.
std::vector<RewardItemData> RollRewards(const std::vector<RewardData>& rows) {
    std::vector<RewardItemData> out;
    for (const RewardData& row : rows) {
        if (IsCurrency(row.type))
            out.emplace_back(row.type, RollCount(row), 0);
        else if (row.type == static_cast<int>(RewardType::Card))
            RollCards(row, rows, out);
    }
    return out;
}

void GrantReward(const RewardItemData& item) {
    // A type outside the enum matches no case and reaches the warning below the switch; each case
    // must therefore return.
    switch (static_cast<RewardType>(item.type)) {
        case RewardType::Coin:
            AddToBalance(keys::kCoin, events::kUpdateCoin, item.count);
            return;
        case RewardType::Note:
            AddToBalance(keys::kNote, events::kUpdateNote, item.count);
            return;
        case RewardType::Card:
            CarManager::Instance().AddCard(item.cardId, item.count);
            return;
    }
    engine::Log::Warning("Reward: a reward of type " + std::to_string(item.type) +
                         " cannot be granted");
}

std::vector<RewardData> BoxRewardRows() {
    if (const ProductData* box = ShopManager::Instance().GetProduct(kBoxProductId))
        return RewardData::RollCopies(box->items);
    engine::Log::Error("Reward: the shop list has no product " + std::to_string(kBoxProductId) +
                       " to fill the reward box");
    return {};
}

std::vector<RewardData> FirstWinGiftRows() {
    RewardData row;
    row.type = static_cast<int>(RewardType::Card);
    row.countMin = kFirstWinGiftCards;
    row.countMax = kFirstWinGiftCards;
    // Set directly and not passed through RollCopy, which would reset the car to -1 and scatter
    // the cards over random cars.
    row.carId = kFirstWinGiftCarId;
    return {row};
}

}  // namespace tempolane::reward
