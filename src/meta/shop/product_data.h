#pragma once
// One product of the shop: how it is paid, its price and texts, and the
// reward rows a purchase grants.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "meta/reward/reward_data.h"

namespace tempolane {

// Values of ProductData::buyType.
enum class BuyType { Coin = 0, Note = 1, Video = 2, Store = 3 };

struct ProductData {
    int id = 0;       // also the product's text slot on the shop screen
    int buyType = 0;  // BuyType
    float price = 0.0f;
    std::string productId;  // store product id, for BuyType::Store
    std::string name;
    std::string desc;
    std::vector<RewardData> items;

    // One shop-list element; `where` names it in warnings.
    static ProductData FromJson(const engine::Json& object, std::string_view where);
};

// The products of a shop-list text, in file order. A text that is not a JSON
// array gives nothing; an element that is not an object is skipped. Both are logged.
std::vector<ProductData> ParseShopList(std::string_view text);

}  // namespace tempolane
