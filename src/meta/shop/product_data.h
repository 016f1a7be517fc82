#pragma once
// One product of the shop: how it is paid, its price and texts, and the
// reward rows a purchase grants.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fields.h"
#include "meta/reward/reward_data.h"

namespace tempolane {

// Values of ProductData::buyType.
enum class BuyType { Coin = 0, Note = 1, Video = 2, Store = 3 };

struct ProductData {
    int id = 0;       // also the product's text slot on the shop screen
    int buyType = 0;  // BuyType
    float price = 0.0f;
    bool priceReadable = true;  // false: the list gives a price that cannot be read
    std::string productId;      // store product id, for BuyType::Store
    std::string name;
    std::string desc;
    std::vector<RewardData> items;

    // One shop-list element.
    static ProductData From(const engine::Fields& fields);
};

}  // namespace tempolane
