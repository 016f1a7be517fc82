#pragma once
// Settings and pause in one screen with two faces. The settings face (from the
// home screen) has the volume slider, the vibration switch and the rating
// stars that send a pleased player to the store page; the pause face (from
// the HUD) continues, restarts or leaves the level for home.

#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/game_object.h"
#include "ui/framework/view_base.h"

namespace engine {
class Scene;
class Image;
class RectTransform;
class Slider;
}  // namespace engine

namespace tempolane {

// The app's page in the store, from the settings file; the rating opens it
// (only an http or https address opens).
struct StorePage {
    std::string url;
    static StorePage& Instance();
};

class SetUpView : public ViewOf<SetUpView> {
  public:
    static constexpr const char* ViewName() { return "SetUpView"; }
    // Where the vibration switch's knob sits.
    static constexpr engine::Vec3 kKnobOn{63.5f, -3.9f, 0.0f};
    static constexpr engine::Vec3 kKnobOff{16.5f, -3.9f, 0.0f};
    // Stars needed before the rating opens the store page.
    static constexpr int kRateThreshold = 3;

    engine::Ref<engine::GameObject> pauseNode;
    engine::Ref<engine::GameObject> setUpNode;
    engine::Ref<engine::Slider> SoundVolume;
    engine::Ref<engine::Image> SoundVolumeFill;
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::RectTransform> vibrateNode;
    engine::Ref<engine::GameObject> vibrateOn;
    // The buttons the view binds (optional in a template).
    engine::Ref<engine::GameObject> rateBtn;
    engine::Ref<engine::GameObject> vibrateBtn;
    engine::Ref<engine::GameObject> closeBtn;
    engine::Ref<engine::GameObject> continueBtn;
    engine::Ref<engine::GameObject> restartBtn;
    engine::Ref<engine::GameObject> homeBtn;

    // Makes the HUD's pause button open the pause face.
    static void InstallAsPauseScreen();
    // The stored "soundVolume" as the volume of the music and every effect.
    static void ApplySavedVolume(engine::Scene& scene);

    void Init() override;
    void Show(bool isAnime) override;
    void Hide(bool isAnime) override;

    void ShowSetUp();
    void ShowPause();
    void OnSliderMove();
    void OnStar(int index);
    void OnRate();
    void OnVibrate();
    void OnContinue();
    void OnRestart();
    void OnHome();
    // Back (Esc, B, the close button): the pause face continues, the settings face closes.
    void OnBack();
    bool HandleBack() override;
    // Continue on the pause face, the volume on the settings face.
    engine::GameObject* DefaultFocus() const override;
    bool isPauseFace() const;
    // Rating stars that are lit.
    int ActiveStars() const;

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void ShowVibrate(bool on);
    // Set by the first Init: the slider holds the stored volume from then on.
    bool ready_ = false;
};

}  // namespace tempolane
