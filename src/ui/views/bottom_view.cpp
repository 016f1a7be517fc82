/*
 * Runs the main menu's tab bar. A click reaches SwitchView, which has ShowTab exchange the screens
 * through UIManager and SelectButton restyle the buttons, then records the tab in nowIndex. Coin,
 * note and car events refresh the balances and the badge while the bar exists; Init must have run
 * for these to be connected.
 */
#include "ui/views/bottom_view.h"

#include <string>

#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/event_text.h"
#include "core/global.h"
#include "core/save_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "meta/car/car_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/framework/ui_manager.h"

namespace tempolane {

void BottomView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("coinText", coinText);
    v.Ref("noteText", noteText);
    v.Refs("buttons", buttons);
    v.Ref("carRedPoint", carRedPoint);
    v.Ref("addCoinBtn", addCoinBtn);
    v.Ref("addNoteBtn", addNoteBtn);
}

void BottomView::Awake() {
    // The index is captured by value, so each button keeps its own tab number; the order of
    // buttons in the template therefore decides which screen opens.
    for (size_t i = 0; i < buttons.size(); ++i)
        BindClick(buttons[i].get(), this, [this, i] { SwitchView(static_cast<int>(i)); });
    BindClick(addCoinBtn.get(), this, [this] { OnAddCoin(); });
    BindClick(addNoteBtn.get(), this, [this] { OnAddNote(); });
}

void BottomView::Init() {
    // The base Init returns nothing to show that it was skipped, so the guard is repeated here;
    // without it a second call would add the listeners and the pulse tween again.
    if (isInit) return;
    ViewBase::Init();
    // A first-run player is still in the guide: the song tab waits for it.
    if (Global::Instance().guideId != -1) SwitchView(0);
    EventManager::AddListener(events::kUpdateCoin, [this] { UpdateCoin(); }, this);
    EventManager::AddListener(events::kUpdateNote, [this] { UpdateNote(); }, this);
    // The garage, the home screen and the first-win gift unlock cars while the bar stays up.
    CarManager::Instance().onCarUnlocked.Connect(this, [this](int) { CheckCarUnlock(); });
    UpdateCoin();
    UpdateNote();
    if (engine::GameObject* badge = carRedPoint.get())
        engine::Tween::Scale(badge, kBadgeScale, kBadgePulse).SetLoops(-1, engine::LoopType::Yoyo);
    CheckCarUnlock();
}

void BottomView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    CheckGuide();
    CheckCarUnlock();
}

void BottomView::Hide(bool isAnime) {
    ViewBase::Hide(isAnime);
    // Forgets the tab, so that after the bar returns a click on the same tab is not turned away by
    // SwitchView as already open.
    nowIndex = -1;
}

// The event carries no amount; the balance is read afresh from DataManager, so Init can call this
// directly for the first display.
void BottomView::UpdateCoin() {
    if (engine::Text* text = coinText.get())
        text->SetText(std::to_string(DataManager::Instance().GetData(keys::kCoin, 0)));
}

void BottomView::UpdateNote() {
    if (engine::Text* text = noteText.get())
        text->SetText(std::to_string(DataManager::Instance().GetData(keys::kNote, 0)));
}

void BottomView::CheckCarUnlock() {
    // A negative result means no car can be unlocked; 0 counts as a car, hence >= 0.
    if (engine::GameObject* badge = carRedPoint.get())
        badge->SetActive(CarManager::Instance().GetCanUnlockCarData() >= 0);
}

void BottomView::CheckGuide() {
    engine::Log::Info("Check: " + std::to_string(Global::Instance().guideId));
}

void BottomView::SwitchView(int param) {
    // A click during the global animation is dropped, not queued, and so is one on the open tab,
    // which would otherwise replay its sound and pop.
    if (Global::Instance().isAnimation || param == nowIndex) return;
    ShowTab(param);
    SelectButton(param);
    nowIndex = param;
}

// The chosen tab's screen is shown and the other two are hidden.
void BottomView::ShowTab(int param) {
    // param indexes both the analytics actions and kTabViews, which has three entries.
    if (param < 0 || param > 2) return;
    BrisolSdk::Instance().DoEventMultiple(
        analytics::kUi,
        KVItems()
            .Add(analytics::kScene, analytics::kMainPanel)
            .Add(analytics::kUiAction, analytics::kBottomTabActions[static_cast<size_t>(param)]),
        analytics::kClickLevel);
    UIManager* ui = UIManager::instance();
    if (!ui) return;
    // For param 2 this hides HomeView and CarView, then ShopView is shown. Hiding by name accepts
    // a screen that was never loaded.
    for (int tab = 0; tab < 3; ++tab)
        if (tab != param) ui->HideUI(kTabViews[tab], true);
    ui->ShowUIByName(kTabViews[param], nullptr, nullptr, true);
}

void BottomView::SelectButton(int param) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        engine::GameObject* button = buttons[i].get();
        // A button lacking either of its two looks is skipped, since child 0 and child 1 are used
        // below.
        if (!button || button->childCount() < 2) continue;
        const bool selected = static_cast<int>(i) == param;
        engine::GameObject* normal = button->child(0);
        engine::GameObject* chosen = button->child(1);
        normal->SetActive(!selected);
        chosen->SetActive(selected);
        if (!selected) continue;
        button->SetActive(true);
        if (auto* sound = button->GetComponent<engine::AudioSource>()) sound->Play();
        // Starting from zero makes the selected look pop up to full size on each selection.
        chosen->transform().SetLocalScale(engine::Vec3(0.0f));
        engine::Tween::Scale(chosen, 1.0f, kTabPop).SetEase(engine::Ease::OutBack);
    }
}

}  // namespace tempolane
