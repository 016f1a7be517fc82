#pragma once
// The shop: the product list read at start-up, and purchases paid with
// coins, notes, a rewarded video or the store. It grants nothing itself; on
// success the caller opens the reward screen with the product's rows.

#include <functional>
#include <vector>

#include "meta/shop/product_data.h"

namespace tempolane {

class ShopManager {
  public:
    using BuyCallback = std::function<void(bool success, const ProductData& product)>;

    static ShopManager& Instance();

    std::vector<ProductData> productDatas;  // file order

    void Init(std::function<void()> finished);
    // `finished` is called once, also when the list is missing or unreadable
    // (the shop is then empty).
    void LoadShopData(std::function<void()> finished);
    std::vector<ProductData>& GetShopDatas() { return productDatas; }
    // The first product with that id, or null.
    const ProductData* GetProduct(int id) const;

    // Coins and notes: the price is compared as is and taken rounded down,
    // then "updateCoin" or "updateNote" is posted before `callback(true, …)`.
    // Video: `callback` once the advert has run or failed. Store: no callback;
    // success arrives as the bus event "buyFinished". An unknown id does nothing.
    void BuyItem(int id, BuyCallback callback);

  private:
    static void PayWithBalance(const ProductData& product, const char* key, const char* event,
                               const BuyCallback& callback);
    static void PayWithVideo(const ProductData& product, const BuyCallback& callback);
};

}  // namespace tempolane
