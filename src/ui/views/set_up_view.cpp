/*
 * Drives one screen that shows either a settings face or a pause face, picked by switching two
 * child nodes. Awake wires the buttons, the slider and the level commands to the handlers, and
 * Init then fills the controls from DataManager. Volume and vibration changes go straight back to
 * DataManager under the same keys, while the star count lives only in which star objects are
 * active. The pause buttons talk to the level through commands, and the view in turn listens for
 * Continue and Restart sent from elsewhere.
 */
#include "ui/views/set_up_view.h"

#include <algorithm>

#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/global.h"
#include "core/save_keys.h"
#include "engine/audio/audio_backend.h"
#include "engine/device/device.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/level/level_commands.h"
#include "game/level/level_hud.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/game_view.h"

namespace tempolane {

// Held by the current GameContext rather than by a static, so the address belongs to the context
// that is active at the call.
StorePage& StorePage::Instance() {
    return GameContext::Current().Get<StorePage>();
}

void SetUpView::InstallAsPauseScreen() {
    // The hook captures nothing and looks the manager up on each call, so it does nothing while no
    // UIManager exists.
    LevelScreens::Instance().showPause = [] {
        if (UIManager* ui = UIManager::instance())
            ui->ShowUI<SetUpView>([](SetUpView* view) {
                view->ShowPause();
                // The first time the face loads first; a level continued meanwhile needs no face.
                if (!Global::Instance().isPause) view->Hide(false);
            });
    };
}

void SetUpView::ApplySavedVolume(engine::Scene& scene) {
    // A store without the key gives full volume. A stored value outside the range is limited only
    // for playback, so 1.7 plays at 1.0 and the stored number stays as it is.
    const float volume = std::clamp(DataManager::Instance().GetData<float>(keys::kSoundVolume, 1.0f), 0.0f, 1.0f);
    if (auto* audio = scene.Get<engine::AudioBackend>()) audio->SetMasterVolume(volume);
}

void SetUpView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("pauseNode", pauseNode);
    v.Ref("setUpNode", setUpNode);
    v.Ref("SoundVolume", SoundVolume);
    v.Ref("SoundVolumeFill", SoundVolumeFill);
    v.Refs("stars", stars);
    v.Ref("vibrateNode", vibrateNode);
    v.Ref("vibrateOn", vibrateOn);
    v.Ref("rateBtn", rateBtn);
    v.Ref("vibrateBtn", vibrateBtn);
    v.Ref("closeBtn", closeBtn);
    v.Ref("continueBtn", continueBtn);
    v.Ref("restartBtn", restartBtn);
    v.Ref("homeBtn", homeBtn);
}

void SetUpView::Awake() {
    auto bind = [this](engine::GameObject* node, std::function<void()> action) {
        BindClick(node, this, std::move(action));
    };
    // A star is its lit look; the button it lights up on is its parent, which stays tappable.
    for (size_t i = 0; i < stars.size(); ++i)
        if (engine::GameObject* star = stars[i].get())
            bind(star->parent(), [this, i] { OnStar(static_cast<int>(i)); });
    bind(rateBtn.get(), [this] { OnRate(); });
    bind(vibrateBtn.get(), [this] { OnVibrate(); });
    bind(closeBtn.get(), [this] { OnBack(); });
    bind(continueBtn.get(), [this] { OnContinue(); });
    bind(restartBtn.get(), [this] { OnRestart(); });
    bind(homeBtn.get(), [this] { OnHome(); });
    // The handler drops the value passed in, because OnSliderMove reads the slider itself.
    if (engine::Slider* slider = SoundVolume.get())
        slider->onValueChanged.Connect(this, [this](float) { OnSliderMove(); });
    // A level continued or restarted some other way (a key, the controller) closes the pause face.
    command::Listen(this, [this](const LevelCommand& command) {
        // isPauseFace reads only pauseNode's own flag, which can stay set while the whole view is
        // inactive, so the view's own flag is checked as well.
        if ((command.kind == Command::Continue || command.kind == Command::Restart) && isPauseFace() &&
            gameObject()->activeSelf())
            Hide(true);
    });
}

void SetUpView::Init() {
    if (isInit) return;
    ViewBase::Init();
    DataManager& store = DataManager::Instance();
    if (engine::Slider* slider = SoundVolume.get()) {
        // Setting the value without notifying keeps a load from counting as a move by the player.
        // OnSliderMove therefore does not run here, and the fill has to be set by hand.
        slider->SetValueWithoutNotify(store.GetData<float>(keys::kSoundVolume, 1.0f));
        if (engine::Image* fill = SoundVolumeFill.get()) fill->SetFillAmount(slider->value());
    }
    // The rating starts with every star lit, so ActiveStars counts them all until the player taps
    // one.
    for (const auto& star : stars)
        if (engine::GameObject* object = star.get()) object->SetActive(true);
    ShowVibrate(store.GetData<bool>(keys::kVibrate, true));
    ApplySavedVolume(scene());
    // Comes last, so slider events before this point cannot write the template's value over the
    // stored volume.
    ready_ = true;
}

// The bottom banner is tied to this screen on both faces: Show puts it up and Hide takes it down.
void SetUpView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    BrisolSdk::Instance().ShowBanner(BannerType::Bottom);
}

void SetUpView::Hide(bool isAnime) {
    ViewBase::Hide(isAnime);
    BrisolSdk::Instance().HideBanner();
}

void SetUpView::ShowSetUp() {
    if (auto* node = pauseNode.get()) node->SetActive(false);
    if (auto* node = setUpNode.get()) node->SetActive(true);
}

void SetUpView::ShowPause() {
    if (auto* node = setUpNode.get()) node->SetActive(false);
    if (auto* node = pauseNode.get()) node->SetActive(true);
}

bool SetUpView::isPauseFace() const {
    const engine::GameObject* node = pauseNode.get();
    return node && node->activeSelf();
}

// Leaving the pause face has to send Continue, which a bare Hide would not do.
void SetUpView::OnBack() {
    if (isPauseFace())
        OnContinue();
    else
        Hide(true);
}

bool SetUpView::HandleBack() {
    // False tells the caller that this view did not use the press.
    if (!gameObject()->activeSelf()) return false;
    OnBack();
    return true;
}

engine::GameObject* SetUpView::DefaultFocus() const {
    if (isPauseFace()) return continueBtn.get();
    const engine::Slider* slider = SoundVolume.get();
    return slider ? slider->gameObject() : nullptr;
}

void SetUpView::OnSliderMove() {
    if (!ready_) return;
    engine::Slider* slider = SoundVolume.get();
    if (!slider) return;
    if (engine::Image* fill = SoundVolumeFill.get()) fill->SetFillAmount(slider->value());
    DataManager::Instance().SetData(keys::kSoundVolume, slider->value());
    ApplySavedVolume(scene());
}

// Lights every star up to and including the tapped one: index 2 lights 0, 1 and 2, which makes
// three and reaches kRateThreshold, while index 1 leaves two and OnRate then does nothing.
void SetUpView::OnStar(int index) {
    for (size_t i = 0; i < stars.size(); ++i)
        if (engine::GameObject* object = stars[i].get())
            object->SetActive(static_cast<int>(i) <= index);
}

int SetUpView::ActiveStars() const {
    int lit = 0;
    for (const auto& star : stars)
        if (const engine::GameObject* object = star.get(); object && object->activeSelf()) ++lit;
    return lit;
}

void SetUpView::OnRate() {
    if (ActiveStars() < kRateThreshold) return;
    const std::string& url = StorePage::Instance().url;
    if (url.empty()) {
        engine::Log::Warning("SetUpView: no store page is set (\"storePage\" in the settings); the rating opens nothing");
        return;
    }
    GameContext::Current().Service<engine::Device>().OpenUrl(url);
}

void SetUpView::OnVibrate() {
    DataManager& store = DataManager::Instance();
    // The default must match the one in Init: with nothing stored the switch shows on, so the
    // first tap turns it off.
    const bool on = !store.GetData<bool>(keys::kVibrate, true);
    store.SetData(keys::kVibrate, on);
    ShowVibrate(on);
}

void SetUpView::ShowVibrate(bool on) {
    if (engine::RectTransform* knob = vibrateNode.get()) {
        // Only x and y are used, so switching on puts the knob at (63.5, -3.9).
        const engine::Vec3& place = on ? kKnobOn : kKnobOff;
        knob->anchoredPosition = {place.x, place.y};
    }
    if (engine::GameObject* look = vibrateOn.get()) look->SetActive(on);
}

void SetUpView::OnContinue() {
    Hide(true);
    command::Send(Command::Continue);
}

void SetUpView::OnRestart() {
    Hide(true);
    command::Send(Command::Restart);
}

// Home from a paused level ends it: the level is over before the HUD goes,
// and hiding the HUD brings the home tab back.
void SetUpView::OnHome() {
    command::Send(Command::BackHome);
    Hide(true);
    if (UIManager* ui = UIManager::instance()) ui->HideUI<GameView>();
}

}  // namespace tempolane
