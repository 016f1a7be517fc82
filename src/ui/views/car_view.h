#pragma once
// The garage: every car (tab 0, in the garage's order) or the owned ones
// (tab 1, in file order) in rows of three tiles over a recycling list, and a
// panel for the car last tapped, with its bonuses and its unlock. Tapping an
// unlocked car selects it for the levels; a locked car is only shown.

#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/tween/tween.h"
#include "meta/car/car_data.h"
#include "ui/framework/view_base.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace tempolane {

class RollDisplay;
class UIList;

// One car tile: icon, name, grade, cards or fuel, the time to the next fuel unit.
class CarItem : public engine::ComponentOf<CarItem> {
  public:
    std::vector<engine::Ref<engine::GameObject>> bgs;         // locked, unlocked, selected frame
    std::vector<engine::Ref<engine::GameObject>> norLevels;   // "S", "A", "B", "C"
    std::vector<engine::Ref<engine::GameObject>> lockLevels;  // the same for a locked car
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> cardText;
    engine::Ref<engine::Text> oilText;
    engine::Ref<engine::Text> oilRestore;
    engine::Ref<RollDisplay> rd;
    int carId = 0;
    engine::Sequence sequence;  // the pulse of a car that can be unlocked, made on first need

    // "mm:ss", each at least two digits: 125 as "02:05".
    static std::string RestoreText(int seconds);

    void Init(const CarData& data);
    void OnTouch();
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    void Pulse(bool on);
};

// One row of up to three tiles.
class CarsItem : public engine::ComponentOf<CarsItem> {
  public:
    std::vector<engine::Ref<CarItem>> carItems;

    void Init(const std::vector<CarData*>& row);
    void ShowAnimation();
    void Describe(engine::FieldVisitor& v) override;
};

class CarView : public ViewOf<CarView> {
  public:
    static constexpr const char* ViewName() { return "CarView"; }
    static constexpr int kRowLength = 3;

    engine::Ref<engine::Image> car;
    std::vector<engine::Ref<engine::GameObject>> tags;
    engine::Ref<UIList> scroll;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> hp;
    engine::Ref<engine::Text> coinBuff;
    engine::Ref<engine::Text> noteBuff;
    engine::Ref<engine::Text> unlockCost;
    engine::Ref<engine::GameObject> unlockBtn;
    std::vector<std::vector<CarData*>> nowList;
    int nowListIndex = 0;
    int nowIndex = 0;

    // A bonus as a whole percentage, rounded down: 0.155 as "15% ↑".
    static std::string BuffText(float buff);

    void Init() override;
    void Show(bool isAnime) override;
    void SwitchTag(int index);
    void OnTouchSwitch(int index);
    void OnTouchItem(const CarItem& item);
    void OnTouchUnlock();
    void RefreshInfo(const CarData& data);

    void DescribeView(engine::FieldVisitor& v) override;

  private:
    void LoadList(int index);
    void MarkSelected();
    void RefreshList();
};

}  // namespace tempolane
