#pragma once
// One row of a song list: title and artist (each in a scrolling box), cover,
// badges, stars, difficulty, lock state and preview state. Its buttons play
// the song's level, unlock it with notes or an advert and mark it favourite;
// a tap on its cover or background reaches the controls beneath the row and
// toggles or starts the preview. It serves the home screen and, when that is
// not up, the result screen.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/event_handlers.h"
#include "meta/music/music_data.h"
#include "meta/music/music_state.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace tempolane {

class MusicItem;

// The screen that holds a song list (the home screen, the result screen): a
// row forwards its preview, start and unlock to the one it sits in.
class MusicListOwner {
  public:
    virtual ~MusicListOwner() = default;
    virtual void PlayMusic(MusicItem& item) = 0;
    virtual void StopMusic(MusicItem& item) = 0;
    virtual void StartGame(MusicItem& item) = 0;
    // The list is filled again after an unlock.
    virtual void RefreshList() = 0;
};

class MusicItem : public engine::ComponentOf<MusicItem>,
                  public engine::IPointerClickHandler,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler {
  public:
    engine::Ref<engine::Text> musicName;
    engine::Ref<engine::Text> singer;
    engine::Ref<engine::Text> cost;
    engine::Ref<engine::Image> cover;
    std::vector<engine::Ref<engine::GameObject>> states;
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::GameObject> favourite;
    std::vector<engine::Ref<engine::GameObject>> difficulties;
    engine::Ref<engine::GameObject> lockNode;
    engine::Ref<engine::GameObject> unlockNode;
    engine::Ref<engine::GameObject> coinNode;
    engine::Ref<engine::GameObject> adNode;
    engine::Ref<engine::GameObject> hotNode;
    engine::Ref<engine::GameObject> newNode;
    engine::Ref<engine::GameObject> favouriteNode;
    engine::Ref<engine::GameObject> starsNode;
    // The button nodes the row binds (optional in a template).
    engine::Ref<engine::GameObject> playBtn;
    engine::Ref<engine::GameObject> coinBtn;
    engine::Ref<engine::GameObject> adBtn;
    engine::Ref<engine::GameObject> favouriteBtn;
    // The cover as a button too, so the keys reach the preview.
    engine::Ref<engine::GameObject> coverBtn;

    MusicData data;
    MusicState nowState = MusicState::Idle;

    void Init(const MusicData& song);
    void SwitchState(MusicState state);
    void PlayMusic();
    void StopMusic();
    void StartGame();
    void UnlockByCoin();
    void UnlockByAd();
    void SetFavourite();

    void OnPointerClick(engine::PointerEventData& event) override;
    void OnPointerDown(engine::PointerEventData& event) override;
    void OnPointerUp(engine::PointerEventData& event) override;

    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    // The screen this row sits in; null (with a warning) outside one.
    MusicListOwner* Owner() const;
    void LoadCover();
    void Unlock();
    void AfterUnlock();
    // True (and the row redrawn) when the catalog already has the song unlocked.
    bool AlreadyUnlocked();
    void PopFavourite(engine::GameObject& mark);
    template <class... Handlers>
    void PassOn(engine::PointerEventData& event);

    // The cover this row last asked for.
    std::string coverAddress_;
};

}  // namespace tempolane
