#pragma once
// The popup that announces a car whose cards are complete, with a spinning glow.

#include "engine/scene/object.h"
#include "ui/framework/view_base.h"

namespace engine {
class Image;
}

namespace tempolane {

class NewCarTipsView : public ViewOf<NewCarTipsView> {
  public:
    static constexpr const char* ViewName() { return "NewCarTipsView"; }

    engine::Ref<engine::Image> icon;
    engine::Ref<engine::GameObject> lightNode;
    engine::Ref<engine::GameObject> closeBtn;
    int carId = -1;

    void Show(bool isAnime) override;
    void SetCar(int id);
    void OnClose();
    bool HandleBack() override {
        OnClose();
        return true;
    }

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
};

}  // namespace tempolane
