#pragma once
// The out-of-fuel popup: an advert fills the selected car's tank. The fuel is
// given the moment the advert succeeds; the filling drum that flies to the
// fuel display only shows it.

#include "engine/scene/object.h"
#include "ui/framework/view_base.h"

namespace engine {
class Image;
}

namespace tempolane {

class OilTipsView : public ViewOf<OilTipsView> {
  public:
    static constexpr const char* ViewName() { return "OilTipsView"; }

    engine::Ref<engine::Image> oilDrum;
    engine::Ref<engine::GameObject> oilArrow;
    engine::Ref<engine::GameObject> oilNode;
    engine::Ref<engine::GameObject> addBtn;
    engine::Ref<engine::GameObject> cancelBtn;

    void Show(bool isAnime) override;
    void Hide(bool isAnime) override;
    void OnAdd();
    void OnCancel();
    bool HandleBack() override {
        OnCancel();
        return true;
    }

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void Refuelled();
    void FlyDrum();
    // The fuel display the drum flies to: the home screen's when it is up, else the result's.
    engine::GameObject* FuelDisplay() const;

    // An advert asked for and not answered yet: taps wait for it.
    bool requesting_ = false;
};

}  // namespace tempolane
