/*
 * Fills the shop's slots from ShopManager's products and carries a purchase from the tap to the
 * reward screen. A purchase paid in the shop answers through the callback given to ShopManager and
 * goes on to Bought, while a store purchase comes back as an event handled by BuyFinished. Both
 * routes end in OpenReward, which rolls the items and hands them to RewardView. The flag buying_
 * is shared by these steps, and each way out of a purchase has to clear it, or later taps would be
 * refused.
 */
#include "ui/views/shop_view.h"

#include <sstream>

#include "core/event_manager.h"
#include "core/event_text.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/level/level_services.h"
#include "meta/shop/shop_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/reward_view.h"
#include "ui/views/view_parts.h"

namespace tempolane {

namespace {

// The failure toast by the way a product is paid.
const char* FailureKey(int buyType) {
    // Payment types without a case give null, and Bought then shows no toast.
    switch (static_cast<BuyType>(buyType)) {
        case BuyType::Coin: return "01";
        case BuyType::Note: return "02";
        case BuyType::Video: return "04";
        default: return nullptr;
    }
}

void SetSlot(const std::vector<engine::Ref<engine::GameObject>>& slots, int id, const std::string& value) {
    // The id is used directly as an index, so a negative one or one past the end is logged and
    // dropped. A slot that is in range but empty, or has no Text, is skipped without a log line.
    if (id < 0 || id >= static_cast<int>(slots.size())) {
        engine::Log::Warning("ShopView: the template has no slot for product " + std::to_string(id));
        return;
    }
    engine::GameObject* slot = slots[id].get();
    if (auto* text = slot ? slot->GetComponent<engine::Text>() : nullptr) text->SetText(value);
}

// 100 as "100", 0.99 as "0.99".
std::string PriceText(float price) {
    std::ostringstream out;
    out << price;
    return out.str();
}

}  // namespace

// For purchases paid in the shop, ids 3, 4, 5 and 6 give types 1, 2, 3 and 4.
int ShopView::RewardScreenType(const ProductData& product, bool fromStore) {
    if (fromStore) return 0;
    return product.id == 3 ? 1 : product.id - 2;
}

void ShopView::DescribeView(engine::FieldVisitor& v) {
    v.Refs("groups", groups);
    v.Refs("itemTexts", itemTexts);
    v.Refs("itemPriceTexts", itemPriceTexts);
    v.Refs("buyBtns", buyBtns);
}

void ShopView::Init() {
    // Without this guard a second call would add another listener, and one finished store purchase
    // would open the reward twice.
    if (isInit) return;
    ViewBase::Init();
    for (const ProductData& product : ShopManager::Instance().productDatas) {
        SetSlot(itemTexts, product.id, product.desc);
        SetSlot(itemPriceTexts, product.id, PriceText(product.price));
    }
    for (size_t id = 0; id < buyBtns.size(); ++id)
        BindClick(buyBtns[id].get(), this, [this, id] { BuyItem(static_cast<int>(id)); });
    EventManager::AddListener<std::string>(
        events::kBuyFinished, [this](const std::string& productId) { BuyFinished(productId); }, this);
}

void ShopView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    auto& tweens = level::Tweens(*this);
    for (size_t i = 0; i < groups.size(); ++i) {
        engine::GameObject* card = groups[i].get();
        if (!card) continue;
        // A pop-in still running from an earlier Show would keep writing the scale, so it is ended
        // before the card is set to zero.
        tweens.KillTweens(card);
        card->transform().SetLocalScale(engine::Vec3(0.0f));
        // Each card starts a tenth of a second after the one before and takes half a second: card
        // 3 starts at 0.3 s and ends at 0.8 s. An empty handle still uses up its turn, as the
        // delay follows the index.
        engine::Tween::Scale(card, 1.0f, 0.5f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(0.1f * static_cast<float>(i));
    }
}

void ShopView::BuyItem(int param) {
    UIManager* ui = UIManager::instance();
    RewardView* reward = ui ? ui->FindUI<RewardView>() : nullptr;
    // One purchase at a time: a second tap while one is paid or shown buys nothing.
    if (buying_ || (reward && reward->busy())) {
        engine::Log::Info("ShopView: a purchase is under way; product " + std::to_string(param) +
                          " waits for the next tap");
        return;
    }
    // Set before the call, because the callback clears it and may run before BuyItem returns.
    buying_ = true;
    // The answer can come after the view is gone, so the callback holds a handle and checks it
    // instead of keeping a bare pointer.
    engine::Ref<ShopView> self(this);
    ShopManager::Instance().BuyItem(param, [self](bool success, const ProductData& product) {
        if (ShopView* view = self.get()) view->Bought(success, product);
    });
    // A store purchase answers later, through "buyFinished"; an unknown id never.
    const ProductData* product = ShopManager::Instance().GetProduct(param);
    // Neither case is certain to reach Bought, so the flag is released here and the shop stays
    // usable.
    if (!product || product->buyType == static_cast<int>(BuyType::Store)) buying_ = false;
}

void ShopView::Bought(bool success, const ProductData& product) {
    if (!success) {
        // A failed purchase opens no reward screen, so this is where its flag is released.
        buying_ = false;
        if (const char* key = FailureKey(product.buyType)) ToastText(key);
        return;
    }
    if (product.id >= 4 && product.id <= 6)
        BrisolSdk::Instance().DoEventMultiple(analytics::kShop, analytics::ShopSongItems(product.id),
                                              analytics::kClickLevel);
    OpenReward(RewardScreenType(product, false), product);
}

void ShopView::BuyFinished(const std::string& productId) {
    for (const ProductData& product : ShopManager::Instance().productDatas) {
        // The event carries the product's text id, not the slot number, so the match is made on
        // productId and ends at the first hit.
        if (product.productId != productId) continue;
        BrisolSdk::Instance().DoEventMultiple(analytics::kShop, analytics::ShopBoxItems(productId),
                                              analytics::kClickLevel);
        OpenReward(RewardScreenType(product, true), product);
        return;
    }
    engine::Log::Warning("ShopView: \"buyFinished\" for " + productId + ", which no product sells");
}

// The purchase counts as under way until the reward screen holds its reward.
void ShopView::OpenReward(int type, const ProductData& product) {
    UIManager* ui = UIManager::instance();
    if (!ui) {
        buying_ = false;
        return;
    }
    // Rolled once, before the screen is asked for, and copied into the callback, so the rows
    // outlive this call if the view arrives later.
    std::vector<RewardData> rows = RewardData::RollCopies(product.items);
    engine::Ref<ShopView> self(this);
    ui->ShowUI<RewardView>([self, type, rows](RewardView* view) {
        view->ShowReward(type, rows, nullptr, false, true);
        // Cleared only after ShowReward, since from here on BuyItem relies on the reward screen's
        // busy() to refuse taps.
        if (ShopView* shop = self.get()) shop->buying_ = false;
    });
}

}  // namespace tempolane
