/*
 * Trades a watched advert for a full tank. OnAdd asks the SDK for a video; on success Refuelled
 * fills the tank in CarManager, then animates the drum, and FlyDrum closes the popup when that
 * fill ends. OnAdd sets requesting_ and a failed advert or the next Show clears it, so a success
 * keeps further taps out. The bottom banner goes up in Show and down in Hide.
 */
#include "ui/views/oil_tips_view.h"

#include "core/global.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/level/level_services.h"
#include "meta/car/car_manager.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/game_over_view.h"
#include "ui/views/home_view.h"
#include "ui/views/view_parts.h"

namespace tempolane {

void OilTipsView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("oilDrum", oilDrum);
    v.Ref("oilArrow", oilArrow);
    v.Ref("oilNode", oilNode);
    v.Ref("addBtn", addBtn);
    v.Ref("cancelBtn", cancelBtn);
}

void OilTipsView::Awake() {
    BindClick(addBtn.get(), this, [this] { OnAdd(); });
    BindClick(cancelBtn.get(), this, [this] { OnCancel(); });
}

void OilTipsView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    requesting_ = false;
    views::SetShown(oilArrow, true);
    if (engine::Image* drum = oilDrum.get()) {
        // A fill left over from an earlier show would overwrite the reset to 0.2.
        level::Tweens(*this).KillTweens(drum);
        drum->SetFillAmount(0.2f);
    }
    BrisolSdk::Instance().ShowBanner(BannerType::Bottom);
}

void OilTipsView::Hide(bool isAnime) {
    ViewBase::Hide(isAnime);
    BrisolSdk::Instance().HideBanner();
}

void OilTipsView::OnCancel() {
    Hide(true);
}

void OilTipsView::OnAdd() {
    if (requesting_) return;
    BrisolSdk& sdk = BrisolSdk::Instance();
    // With no video ready, requesting_ stays false and the next tap tries again.
    if (!sdk.HasVideo()) {
        ToastText("04");
        return;
    }
    requesting_ = true;
    // The answer may come after the view is gone, so both callbacks go through a Ref and skip the
    // view when get() gives null.
    engine::Ref<OilTipsView> self(this);
    sdk.ShowVideo(
        "oil",
        [self] {
            if (OilTipsView* view = self.get()) view->Refuelled();
        },
        [self] {
            if (OilTipsView* view = self.get()) view->requesting_ = false;
            ToastText("04");
        },
        this);
}

// The tank is full from here on; what follows only shows it. Taps wait for the next show.
engine::GameObject* OilTipsView::FuelDisplay() const {
    UIManager* ui = UIManager::instance();
    if (!ui) return nullptr;
    engine::Text* fuel = nullptr;
    // The home screen counts only while active; the result screen is taken active or not. With
    // neither, the result is null and FlyDrum skips the flight.
    if (HomeView* home = ui->FindUI<HomeView>(); home && home->gameObject()->activeInHierarchy())
        fuel = home->oil.get();
    else if (GameOverView* result = ui->FindUI<GameOverView>())
        fuel = result->oil.get();
    // The target is the first child of the text's parent, or the text itself when it has no
    // parent.
    engine::GameObject* display = fuel ? fuel->gameObject()->parent() : nullptr;
    if (display && !display->children().empty()) return display->children()[0];
    return fuel ? fuel->gameObject() : nullptr;
}

void OilTipsView::Refuelled() {
    // One read serves both calls, so the car that is filled is also the one the home screen
    // refreshes.
    const int carId = Global::Instance().selectCarId;
    CarManager::Instance().FullCarOil(carId);
    if (UIManager* ui = UIManager::instance())
        if (HomeView* home = ui->FindUI<HomeView>())
            if (const CarData* car = CarManager::Instance().GetCarData(carId)) home->RefreshInfo(*car);
    views::SetShown(oilArrow, false);
    engine::Image* drum = oilDrum.get();
    if (!drum) {
        Hide(true);
        return;
    }
    engine::UiTween::Fill(drum, 1.0f, 1.0f).OnComplete([this] { FlyDrum(); }, this);
}

void OilTipsView::FlyDrum() {
    engine::GameObject* original = oilNode.get();
    engine::GameObject* target = FuelDisplay();
    if (original && target) {
        // The copy becomes a sibling of this view, not a child, so the Hide below does not take it
        // down in mid-flight. It destroys itself on arrival.
        engine::GameObject* drum = scene().Instantiate(*original, gameObject()->parent());
        drum->transform().SetPosition(original->transform().position());
        const engine::Vec3 to = target->transform().position();
        engine::Ref<engine::GameObject> flying(drum);
        engine::Tween::Move(drum, to, 1.0f)
            .SetEase(engine::Ease::InOutSine)
            .OnComplete([flying] { engine::Destroy(flying.get()); });
        engine::Tween::Scale(drum, 0.23f, 1.0f).SetEase(engine::Ease::InOutSine);
    }
    Hide(true);
}

}  // namespace tempolane
