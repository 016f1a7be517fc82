/*
 * Runs a timed offer that ends in a revive or a loss. Show does not start the clock:
 * StartCountdown must be called for each offer, and Update then counts down and declines at zero.
 * decided_ shuts out further taps, and waitingForAdvert_ lets an advert's answer count once. A
 * failed advert reopens the offer by clearing decided_ again.
 */
#include "ui/views/revive_view.h"

#include <cmath>

#include "core/event_text.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/views/view_parts.h"

namespace tempolane {

void ReviveView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("progress", progress);
    v.Ref("timeText", timeText);
    v.Ref("reviveBtn", reviveBtn);
    v.Ref("cancelBtn", cancelBtn);
}

void ReviveView::Awake() {
    BindClick(reviveBtn.get(), this, [this] { OnRevive(); });
    BindClick(cancelBtn.get(), this, [this] { OnCancel(); });
}

void ReviveView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    BrisolSdk::Instance().ShowBanner(BannerType::Bottom);
}

void ReviveView::Hide(bool isAnime) {
    ViewBase::Hide(isAnime);
    BrisolSdk::Instance().HideBanner();
}

void ReviveView::StartCountdown() {
    decided_ = false;
    // An answer still due from an earlier offer is ignored while this offer has no advert of its
    // own running.
    waitingForAdvert_ = false;
    isCountDown = true;
    time = kCountdownSeconds;
    // Written by hand, so it must change together with kCountdownSeconds.
    views::SetText(timeText, "10");
    if (engine::Image* bar = progress.get()) bar->SetFillAmount(1.0f);
}

void ReviveView::ShowTime() {
    if (engine::Image* bar = progress.get()) bar->SetFillAmount(std::max(time, 0.0f) / kCountdownSeconds);
    // Rounding up shows "0" only when time has run out: 9.2 gives "10" with the bar at 0.92, and
    // 0.3 still gives "1".
    views::SetText(timeText, std::to_string(std::max(0, static_cast<int>(std::ceil(time)))));
}

void ReviveView::Update(float dt) {
    if (!isCountDown) return;
    time -= dt;
    if (time > 0.0f) {
        ShowTime();
        return;
    }
    isCountDown = false;
    time = 0.0f;
    ShowTime();
    if (!decided_) OnCancel();
}

void ReviveView::OnRevive() {
    if (decided_) return;
    decided_ = true;
    // The countdown stops while the advert runs: its answer decides.
    isCountDown = false;
    waitingForAdvert_ = true;
    engine::Ref<ReviveView> self(this);
    BrisolSdk::Instance().ShowVideo(
        "revive",
        [self] {
            ReviveView* view = self.get();
            // A repeated answer finds the flag cleared and does nothing, so the revive is sent
            // once.
            if (!view || !view->waitingForAdvert_) return;
            view->waitingForAdvert_ = false;
            view->Hide(true);
            command::Send(Command::Revive);
        },
        [self] {
            ReviveView* view = self.get();
            if (!view || !view->waitingForAdvert_) return;
            view->waitingForAdvert_ = false;
            ToastText("04");
            // No second chance came: the offer goes on for the time it had left.
            view->decided_ = false;
            // A tap with 4.2 seconds left resumes at 4.2, because time stood still during the
            // advert. With nothing left the offer is declined at once.
            view->isCountDown = view->time > 0.0f;
            if (!view->isCountDown) view->Decline();
        },
        this);
}

void ReviveView::OnCancel() {
    if (decided_) return;
    decided_ = true;
    isCountDown = false;
    Decline();
}

void ReviveView::Decline() {
    // Set again here because the failed-advert path has just cleared it.
    decided_ = true;
    views::SendUi(analytics::kRevivePanel, analytics::kClickThanks);
    Hide(true);
    if (GameManager* level = GameManager::instance()) level->GameOver(false);
}

}  // namespace tempolane
