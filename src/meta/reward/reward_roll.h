#pragma once
// Turning reward rows into rewards and crediting them: coins and notes into
// the balances, cards into the garage. The reward screen rolls a list when it
// opens and grants each reward when it shows it.

#include <vector>

#include "meta/reward/reward_data.h"

namespace tempolane::reward {

// The shop product whose rows form the reward box of every fourth win.
inline constexpr int kBoxProductId = 4;
// The first-win gift: 25 cards for car 7.
inline constexpr int kFirstWinGiftCarId = 7;
inline constexpr int kFirstWinGiftCards = 25;

// Rolls each row in order. Coin and note rows give one reward each; a card
// row gives one reward per car that got cards. Cards that found no locked car
// become one reward like the list's first coin or note row, rolled again.
std::vector<RewardItemData> RollRewards(const std::vector<RewardData>& rows);

// Credits one reward and posts "updateCoin" or "updateNote" for the balances.
void GrantReward(const RewardItemData& item);

// Roll copies of the box product's rows; empty (and logged) without that product.
std::vector<RewardData> BoxRewardRows();
// The one card row of the first-win gift.
std::vector<RewardData> FirstWinGiftRows();

}  // namespace tempolane::reward
