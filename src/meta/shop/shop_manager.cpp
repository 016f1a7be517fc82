/*
 * Holds the product list and takes the payment for a purchase. BuyItem looks the product up and
 * picks the payment by its buyType: balance payments are settled and reported before it returns,
 * video payments report from the SDK's callbacks, and store payments are only started here. The
 * list has to be loaded first, as until then no id is found.
 */
#include "meta/shop/shop_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/event_text.h"
#include "core/game_context.h"
#include "core/save_keys.h"
#include "engine/log/log.h"
#include "meta/data/record_list.h"
#include "platform/brisol_sdk.h"

namespace tempolane {
namespace {

constexpr const char* kVideoPlacement = "getNotes";

void Report(const ShopManager::BuyCallback& callback, bool success, const ProductData& product) {
    // Callers may pass no callback; calling an empty std::function would throw.
    if (callback) callback(success, product);
}

}  // namespace

ShopManager& ShopManager::Instance() {
    return GameContext::Current().Get<ShopManager>();
}

void ShopManager::Init(std::function<void()> finished) {
    LoadShopData(std::move(finished));
}

void ShopManager::LoadShopData(std::function<void()> finished) {
    productDatas.clear();
    LoadRecordList<ProductData>(
        address::kShopList, "ShopManager",
        [this, finished = std::move(finished)](std::vector<ProductData> products) {
            // The list is in place before finished runs, so finished can already look products up.
            productDatas = std::move(products);
            if (finished) finished();
        });
}

// The pointer leads into productDatas and is invalid once the list is loaded again, so it must not
// be kept.
const ProductData* ShopManager::GetProduct(int id) const {
    for (const ProductData& product : productDatas)
        if (product.id == id) return &product;
    return nullptr;
}

void ShopManager::BuyItem(int id, BuyCallback callback) {
    const ProductData* found = GetProduct(id);
    if (!found) {
        engine::Log::Warning("ShopManager: no product " + std::to_string(id) + " to buy");
        return;
    }
    // A copy: the list may be reloaded while a video plays.
    ProductData product = *found;
    // A buyType outside the four cases falls through to the warning below, and callback is not
    // called.
    switch (static_cast<BuyType>(product.buyType)) {
        case BuyType::Coin:
            PayWithBalance(product, keys::kCoin, events::kUpdateCoin, callback);
            return;
        case BuyType::Note:
            PayWithBalance(product, keys::kNote, events::kUpdateNote, callback);
            return;
        case BuyType::Video:
            PayWithVideo(product, callback);
            return;
        case BuyType::Store:
            BrisolSdk::Instance().Pay(0, product.productId, product.name, product.desc);
            return;
    }
    engine::Log::Warning("ShopManager: product " + std::to_string(id) + " has the pay type " +
                         std::to_string(product.buyType) + ", which nothing handles");
}

// Each refusal reports false and returns before the balance is written. The finite check matters
// because NaN compares false with everything: it would pass both the negative test and the balance
// test and count as affordable.
void ShopManager::PayWithBalance(const ProductData& product, const char* key, const char* event,
                                 const BuyCallback& callback) {
    // A negative or unreadable price would hand out the product for nothing.
    if (!product.priceReadable || !std::isfinite(product.price) || product.price < 0.0f) {
        engine::Log::Warning("ShopManager: product " + std::to_string(product.id) +
                             " has no valid price; it cannot be bought");
        Report(callback, false, product);
        return;
    }
    DataManager& store = DataManager::Instance();
    std::optional<int> read = store.ReadData<int>(key, 0);
    if (!read) {
        engine::Log::Warning(std::string("ShopManager: the balance \"") + key +
                             "\" cannot be read; product " + std::to_string(product.id) +
                             " is not bought, so the balance is not overwritten");
        Report(callback, false, product);
        return;
    }
    int balance = *read;
    if (static_cast<float>(balance) < product.price) {
        Report(callback, false, product);
        return;
    }
    // With a price of 9.5, a balance of 9 is refused, while a balance of 10 pays 9 and keeps 1.
    auto taken = static_cast<int64_t>(std::floor(product.price));
    // The floor at 0 covers rounding in the float comparison: a balance of 16777219 becomes
    // 16777220 as a float, so it meets a price of 16777220 and the difference is -1.
    store.SetData(key, static_cast<int>(std::max<int64_t>(int64_t{balance} - taken, 0)));
    EventManager::Dispatch(event);
    Report(callback, true, product);
}

void ShopManager::PayWithVideo(const ProductData& product, const BuyCallback& callback) {
    BrisolSdk& sdk = BrisolSdk::Instance();
    if (!sdk.HasVideo()) {
        Report(callback, false, product);
        return;
    }
    // Both lambdas hold their own copies of callback and product, because the references passed in
    // may be gone by the time the advert ends.
    sdk.ShowVideo(
        kVideoPlacement, [callback, product] { Report(callback, true, product); },
        [callback, product] { Report(callback, false, product); });
}

}  // namespace tempolane
