#pragma once
// The in-game HUD: song title, progress bar with three stars, score, floating
// points, coins, hearts, combo and miss badges, the full-screen flashes, the
// difficulty warning, the tap-to-start prompt and the back and pause buttons.
// It sets a level up (Reset) and otherwise shows what the level controller
// tells it.

#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/tween/tween.h"
#include "game/level/level_hud.h"
#include "ui/framework/view_base.h"

namespace engine {
class AlphaGroup;
class Animation;
class Image;
class Text;
}  // namespace engine

namespace tempolane {

class GameView : public ViewOf<GameView>, public LevelHud {
  public:
    static constexpr const char* ViewName() { return "GameView"; }
    static constexpr float kWarningTime = 2.25f;

    engine::Ref<engine::GameObject> pauseBtn;
    engine::Ref<engine::GameObject> backBtn;
    engine::Ref<engine::Image> progress;
    engine::Ref<engine::Text> musicName;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> addScore;
    engine::Ref<engine::Text> coin;
    engine::Ref<engine::Text> comboText;
    engine::Ref<engine::GameObject> heartNode;
    engine::Ref<engine::GameObject> heartParent;
    engine::Ref<engine::GameObject> missNode;
    engine::Ref<engine::GameObject> comboNode;
    engine::Ref<engine::GameObject> startBtn;
    engine::Ref<engine::GameObject> topNode;
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::Animation> hardTips;
    engine::Ref<engine::Animation> crazyTips;
    engine::Ref<engine::GameObject> hurtTips;
    // Optional: a banner that names the colour change in the new colour.
    engine::Ref<engine::Animation> colorBanner;
    int score = 0;
    engine::Sequence sequence;
    std::vector<engine::Ref<engine::GameObject>> hearts;

    // Makes the level controller reach this view through the UI manager.
    static void InstallAsLevelHud();

    void Show(bool isAnime) override;
    void Hide(bool isAnime) override;

    void Reset(bool isStart) override;
    void StartGame() override;
    void GameOver() override;
    void SetHeart(int hp) override;
    void SetProgress(float value) override;
    void AddScore(int points, int colorId) override;
    void SetScore(int value) override;
    void SetCoin(int value) override;
    void SetCombo(int combo) override;
    void ShowCombo();
    void ShowMiss();
    void ShowHurt() override;
    void ShowChangeColor(int id) override;
    void OnPause();
    void OnBack();
    // Esc or B pauses a running level.
    bool HandleBack() override;
    // The arrows steer the car.
    bool takesKeyFocus() const override { return false; }

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void ShowWarning(engine::Animation* tips);
    void PlaceAt(engine::GameObject* element, float x, float y);
    void ShowBadge(engine::GameObject* shown, engine::GameObject* hidden);
    void ShowColorBanner(const engine::Color& tint);
    void Flash(const engine::Color& tint, float duration);
    engine::GameObject* TitleBanner() const;
};

}  // namespace tempolane
