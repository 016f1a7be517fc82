#pragma once
// The bar at the bottom of the main menu: three tabs (songs, garage, shop)
// that switch between the home, garage and shop screens, the coin and note
// balances, and a pulsing badge on the garage tab while a car can be unlocked.

#include <vector>

#include "engine/scene/object.h"
#include "ui/framework/view_base.h"

namespace engine {
class Text;
}

namespace tempolane {

class BottomView : public ViewOf<BottomView> {
  public:
    static constexpr const char* ViewName() { return "BottomView"; }
    // The screens of tab 0, 1 and 2.
    static constexpr const char* kTabViews[3] = {"HomeView", "CarView", "ShopView"};
    static constexpr float kBadgeScale = 1.2f;
    static constexpr float kBadgePulse = 0.5f;
    static constexpr float kTabPop = 0.5f;

    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> noteText;
    // Tab 0 songs, 1 garage, 2 shop; child 0 the normal look, child 1 the selected one.
    std::vector<engine::Ref<engine::GameObject>> buttons;
    engine::Ref<engine::GameObject> carRedPoint;
    // The "+" beside each balance.
    engine::Ref<engine::GameObject> addCoinBtn;
    engine::Ref<engine::GameObject> addNoteBtn;
    int nowIndex = -1;

    void Init() override;
    void Show(bool isAnime) override;
    void Hide(bool isAnime) override;

    void SwitchView(int param);
    void OnAddCoin() { SwitchView(2); }
    void OnAddNote() { SwitchView(2); }
    void CheckCarUnlock();
    void CheckGuide();
    void UpdateCoin();
    void UpdateNote();

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void ShowTab(int param);
    void SelectButton(int param);
};

}  // namespace tempolane
