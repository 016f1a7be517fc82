#pragma once
// What the level controller asks of the screens above it: the in-game HUD,
// and the revive offer and result screen that close a level. The screens
// install these when they are registered; without them the level runs with
// nothing shown, a loss declines the revive offer and the result is only logged.

#include <functional>

namespace tempolane {

class LevelHud {
  public:
    virtual ~LevelHud() = default;
    virtual void Reset(bool isStart) = 0;
    virtual void StartGame() = 0;
    virtual void GameOver() = 0;
    virtual void SetHeart(int hp) = 0;
    virtual void SetProgress(float progress) = 0;
    virtual void AddScore(int score, int colorId) = 0;
    virtual void SetScore(int score) = 0;
    virtual void SetCoin(int coin) = 0;
    virtual void SetCombo(int combo) = 0;
    virtual void ShowHurt() = 0;
    virtual void ShowChangeColor(int id) = 0;
};

struct LevelScreens {
    // The HUD, or null when it is not loaded.
    std::function<LevelHud*()> hud;
    // Shows the revive offer; it later sends "Revive" or ends the level with a loss.
    std::function<void()> showRevive;
    std::function<void(bool isWin, int score, int cur, int total, int coin)> showResult;
    // The bottom bar and the pause screen, for the HUD.
    std::function<void()> hideBottomBar;
    std::function<void()> showHome;
    std::function<void()> showPause;

    static LevelScreens& Instance();
};

}  // namespace tempolane
