#pragma once
// The revive offer after the first loss of a level: ten seconds to watch an
// advert for a second chance, or to decline. Whatever the player taps and
// whenever the advert answers, the level resumes or ends exactly once.

#include "engine/scene/object.h"
#include "ui/framework/view_base.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace tempolane {

class ReviveView : public ViewOf<ReviveView> {
  public:
    static constexpr const char* ViewName() { return "ReviveView"; }
    static constexpr float kCountdownSeconds = 10.0f;

    engine::Ref<engine::Image> progress;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::GameObject> reviveBtn;
    engine::Ref<engine::GameObject> cancelBtn;
    float time = 0.0f;
    bool isCountDown = false;

    void Show(bool isAnime) override;
    void Hide(bool isAnime) override;

    void StartCountdown();
    void OnRevive();
    void OnCancel();
    // Esc or B declines, as "no thanks" does.
    bool HandleBack() override {
        OnCancel();
        return true;
    }
    // True from the first tap on either control (or the end of the countdown)
    // until the next countdown.
    bool decided() const { return decided_; }

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    void ShowTime();
    // Ends the offer with a loss, once.
    void Decline();

    bool decided_ = false;
    // The advert is running; its answer decides.
    bool waitingForAdvert_ = false;
};

}  // namespace tempolane
