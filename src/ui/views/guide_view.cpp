/*
 * Points the player at one control while the full-screen overlay forwards presses, releases and
 * clicks to the objects below. ShowGuide stores a callback and shrinks the mask onto the target;
 * the next click is passed on, runs the callback and hides the overlay.
 */
#include "ui/views/guide_view.h"

#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/tween/tween_manager.h"
#include "engine/scene/scene.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"

namespace tempolane {

void GuideView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("mask", mask);
}

void GuideView::ShowGuide(engine::Vec2 position, engine::Vec2 size,
                          std::function<void()> onClick) {
    // Stored before the mask is checked, so a click can still run it when the template has no
    // mask. A second ShowGuide replaces a callback that has not run yet.
    callback = std::move(onClick);
    targetSize = size;
    engine::RectTransform* spot = mask.get();
    if (!spot) {
        engine::Log::Warning("GuideView: the template has no mask; the guide only waits for a click");
        return;
    }
    gameObject()->SetActive(true);
    auto* fade = spot->GetComponent<engine::AlphaGroup>();
    // Tweens from an earlier guide would go on resizing and fading the mask towards the old
    // target.
    if (auto* tweens = scene().Get<engine::TweenManager>()) {
        tweens->KillTweens(spot);
        if (fade) tweens->KillTweens(fade);
    }
    spot->gameObject()->SetActive(true);
    spot->SetPosition(position);
    // Starts at the overlay's full size, so the tween below reads as closing in on the control.
    if (auto* overlay = GetComponent<engine::RectTransform>()) spot->SetSize(overlay->size());
    engine::UiTween::Size(spot, size, kShrinkTime);
    if (fade) {
        fade->SetAlpha(0.0f);
        engine::UiTween::Fade(fade, 1.0f, kShrinkTime);
    }
}

namespace {

// The handler type H selects which event is forwarded. Press, release and click each need their
// own call, or a control below would see an incomplete touch.
template <class H>
void PassOn(const engine::GameObject* overlay, engine::PointerEventData& data) {
    for (engine::GameObject* reached : engine::ExecuteEvents::PassThrough<H>(overlay, data))
        engine::Log::Info("透下去的物体：" + reached->name());
}

}  // namespace

void GuideView::OnPointerDown(engine::PointerEventData& data) {
    PassOn<engine::IPointerDownHandler>(gameObject(), data);
}

void GuideView::OnPointerUp(engine::PointerEventData& data) {
    PassOn<engine::IPointerUpHandler>(gameObject(), data);
}

void GuideView::OnPointerClick(engine::PointerEventData& data) {
    PassOn<engine::IPointerClickHandler>(gameObject(), data);
    if (callback) {
        // Moved out and cleared before it runs, so a click arriving during the call finds nothing
        // to run again. The explicit null is needed because a moved-from std::function has no
        // guaranteed state.
        auto run = std::move(callback);
        callback = nullptr;
        run();
    }
    engine::Log::Info("隐藏Mask");
    if (engine::RectTransform* spot = mask.get()) spot->gameObject()->SetActive(false);
    // The full-screen overlay goes with its mask, so it stops catching touches.
    Hide(false);
}

}  // namespace tempolane
