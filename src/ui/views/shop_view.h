#pragma once
// The shop tab: each product's description and price in its slot, a buy
// control per product, and the reward screen for what a purchase grants.
// Store purchases arrive later as "buyFinished", whether the shop is up or not.

#include <vector>

#include "engine/scene/object.h"
#include "meta/shop/product_data.h"
#include "ui/framework/view_base.h"

namespace tempolane {

class ShopView : public ViewOf<ShopView> {
  public:
    static constexpr const char* ViewName() { return "ShopView"; }

    std::vector<engine::Ref<engine::GameObject>> groups;
    // Slot i shows product i; an empty slot (a path that names nothing) is skipped.
    std::vector<engine::Ref<engine::GameObject>> itemTexts;
    std::vector<engine::Ref<engine::GameObject>> itemPriceTexts;
    // Slot i buys product i.
    std::vector<engine::Ref<engine::GameObject>> buyBtns;

    // The reward screen type of a purchase paid here (0 for a store purchase).
    static int RewardScreenType(const ProductData& product, bool fromStore);

    void Init() override;
    void Show(bool isAnime) override;
    void BuyItem(int param);
    void BuyFinished(const std::string& productId);

    void DescribeView(engine::FieldVisitor& v) override;

  private:
    void Bought(bool success, const ProductData& product);
    void OpenReward(int type, const ProductData& product);

    // A purchase asked for and not answered yet (a video under way).
    bool buying_ = false;
};

}  // namespace tempolane
