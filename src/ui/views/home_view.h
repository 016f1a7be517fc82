#pragma once
// The home screen: three tabs of songs (all in the promoted order, hot,
// favourites) in a recycling list of MusicItem rows, the car panel with the
// selected car's icon, name, fuel and refill timer, arrows through the cars,
// the car unlock, the settings button and a search by song id. Starting a
// level goes through the level launcher, after the flying fuel drop.

#include <map>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/game_object.h"
#include "meta/car/car_data.h"
#include "meta/music/music_data.h"
#include "ui/framework/ui_list.h"
#include "ui/framework/view_base.h"
#include "ui/views/music_item.h"

namespace engine {
class Template;
class Image;
class ParticleSystem;
class Text;
class TextInput;
}  // namespace engine

namespace tempolane {

class HomeView : public ViewOf<HomeView>, public MusicListOwner {
  public:
    static constexpr const char* ViewName() { return "HomeView"; }
    // The list slides in from the left of the column.
    static constexpr float kSlideFrom = -720.0f;

    std::vector<engine::Ref<engine::GameObject>> tags;
    engine::Ref<UIList> scroll;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> oil;
    engine::Ref<engine::Text> oilRestore;
    engine::Ref<engine::Text> unlockCost;
    engine::Ref<engine::GameObject> unlockBtn;
    engine::Ref<engine::GameObject> oilEffect;
    engine::Ref<engine::ParticleSystem> oilEnd;
    engine::Ref<engine::TextInput> idEditor;
    // Buttons the view binds (optional in a template).
    engine::Ref<engine::GameObject> leftBtn;
    engine::Ref<engine::GameObject> rightBtn;
    engine::Ref<engine::GameObject> setUpBtn;

    std::vector<MusicData*> nowList;
    int nowIndex = -1;
    int nowPlayId = -1;
    int nowShow = -1;
    bool isStarting = false;

    void Init() override;
    void Show(bool isAnime) override;

    void SwitchTag(int index);
    void SwitchList(int index);
    void OnTouchTag(int index);
    void StartGame(MusicItem& item) override;
    void PlayMusic(MusicItem& item) override;
    void StopMusic(MusicItem& item) override;
    void RefreshList() override;
    // A song the player has just imported: the list is read again in place
    // (tab and scroll kept), and the song is scrolled into view when not in sight.
    void OnSongImported(int songId);
    void OnSetUp();
    void RefreshInfo(const CarData& car);
    void OnLeft();
    void OnRight();
    void OnUnlock();
    void OnText();
    // "mm:ss", each part at least two digits.
    static std::string FormatRestore(int seconds);

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    void LoadRowTemplate();
    void PlaceRowTemplate(const engine::Template* row);
    void FillRow(engine::GameObject* node, int index);
    void ReadList();
    void SlideIn(float duration, float stagger);
    void ResumePreview(int songId);
    // The row in the pool that shows `songId`, or null.
    MusicItem* ShownRow(int songId) const;
    // No preview starts, pauses or restarts while a level start is under way.
    bool PreviewLocked() const;
    void StartPreview(MusicItem& item);
    void FlyFuelDrop(MusicItem& item);
    void Burst(engine::Vec2 at);
    void LoadCarIcon(const CarData& car);
    void ShowCar(CarData* car);
    static std::string FuelText(const CarData& car);

    // The car whose icon was asked for last.
    int iconWanted_ = -1;
    // The song each pool node shows since the list was last read.
    std::map<const engine::GameObject*, int> filled_;
};

}  // namespace tempolane
