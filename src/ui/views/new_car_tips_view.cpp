/*
 * Fills in and runs a small popup: Show restarts the glow, while SetCar stores the id and loads
 * that car's icon. Show does not pick a car, so whoever opens the popup must also call SetCar. The
 * close button and HandleBack both end in OnClose, which hides the popup and opens CarView.
 */
#include "ui/views/new_car_tips_view.h"

#include "engine/scene/field_visitor.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/level/level_services.h"
#include "ui/framework/controls.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/car_view.h"
#include "ui/views/view_parts.h"

namespace tempolane {

void NewCarTipsView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("icon", icon);
    v.Ref("lightNode", lightNode);
    v.Ref("closeBtn", closeBtn);
}

void NewCarTipsView::Awake() {
    BindClick(closeBtn.get(), this, [this] { OnClose(); });
}

void NewCarTipsView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    engine::GameObject* glow = lightNode.get();
    if (!glow) return;
    // One endless spin however often the popup comes back.
    level::Tweens(*this).KillTweens(glow);
    // Starting from zero makes each turn run from 0 to 360 degrees; at a linear pace the jump back
    // does not show.
    glow->transform().SetLocalEulerAngles(engine::Vec3(0.0f));
    engine::Tween::LocalRotate(glow, {0.0f, 0.0f, 360.0f}, 2.0f, engine::RotateMode::Euler)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
}

void NewCarTipsView::SetCar(int id) {
    carId = id;
    views::LoadCarIcon(icon.get(), id);
}

// The player goes to the garage, where the car waits to be unlocked.
void NewCarTipsView::OnClose() {
    Hide(true);
    if (UIManager* ui = UIManager::instance()) ui->ShowUI<CarView>();
}

}  // namespace tempolane
