#pragma once
// The result screen: the level's score, the coins and notes it earned
// (credited once per level), the stars of a win, the next song's unlock, the
// reward-box bar (a box every fourth win, the fixed gift on the very first
// win) and the ways on: back, replay after a loss, the next song after a win
// or a locked song to try. Each way on decides once: taps while a start or a
// fuel flight is under way are ignored, and fuel is taken once per start.

#include <vector>

#include "engine/scene/object.h"
#include "ui/framework/view_base.h"

namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

namespace tempolane {

class GameOverView : public ViewOf<GameOverView> {
  public:
    static constexpr const char* ViewName() { return "GameOverView"; }
    static constexpr float kBoxStep = 0.25f;
    // How long the fuel drop flies to the next control and to the other song's play control.
    static constexpr float kNextFlight = 0.5f;
    static constexpr float kOtherFlight = 1.5f;

    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> coin;
    engine::Ref<engine::Text> note;
    engine::Ref<engine::Text> oil;
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::Image> car;
    engine::Ref<engine::GameObject> boxIcon;
    engine::Ref<engine::Image> boxProgress;
    engine::Ref<engine::GameObject> backBtn;
    engine::Ref<engine::GameObject> restartBtn;
    engine::Ref<engine::GameObject> nextBtn;
    // A locked song to try: "Name", "Cost", and the controls "Node_Lock/Btn_Unlock"
    // (notes) and "Node_UnLock/Btn_Play".
    engine::Ref<engine::GameObject> moreMusic;
    engine::Ref<engine::GameObject> oilEffect;
    engine::Ref<engine::GameObject> oilEnd;
    // The song the next control starts: "Name".
    engine::Ref<engine::GameObject> nextMusic;
    std::vector<engine::Ref<engine::AudioSource>> scoreAudio;
    int playingId = 0;
    bool isWin = false;
    int moreMusicId = 0;  // 0: no locked song is left to offer
    int nextMusicId = 0;

    // Makes the level controller's result and revive hooks open these screens.
    static void InstallAsLevelScreens();

    void Show(bool isAnime) override;
    void Hide(bool isAnime) override;

    using ViewBase::Init;
    void Init(bool isWin, int score, int cur, int total, int coin);
    void Back();
    void Restart();
    void Next(bool isAnime);
    // Plays the song of `moreMusic`, once it is unlocked.
    void StartGame();
    // Unlocks the song of `moreMusic` for its price in notes.
    void UnlockMoreMusic();
    void PlayMusic(int songId);
    void Refresh();
    // Esc or B: back to the song list.
    bool HandleBack() override;
    // The way on: next after a win, replay after a loss.
    engine::GameObject* DefaultFocus() const override;

    // What the last result did, for the autoplay's report.
    bool boxOpened() const { return boxOpened_; }
    bool giftRan() const { return giftRan_; }
    // A start (or its fuel flight) is under way.
    bool leaving() const { return leaving_; }
    // The reward box or the gift of the last result has come and gone (at once after a loss).
    bool rewardsSettled() const { return rewardsSettled_; }

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void Credit(int coins, int notes);
    void ShowStars(int cur, int total);
    void PlaceWayOn();
    void FillBox();
    void CheckBox(float box);
    void FirstWinReward();
    void FinishFirstWin();
    void ShowOil();
    // Starts `songId` through the level launcher after `delay` seconds (the fuel
    // flight); true when the fuel was taken and the start is under way.
    bool Leave(int songId, float delay, bool sendHide);
    void FlyFuel(engine::GameObject* to, float dx, float dy);
    void ShowSong(engine::GameObject* item, int songId);

    bool credited_ = false;
    bool leaving_ = false;
    bool boxOpened_ = false;
    bool giftRan_ = false;
    bool rewardsSettled_ = false;
};

}  // namespace tempolane
