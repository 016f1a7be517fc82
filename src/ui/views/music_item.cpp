/*
 * Fills a recycled list row from a song and turns its taps into actions. Init copies the song into
 * the row, and the later steps work from that copy, so it has to be set before the cover, the
 * preview state or a button is handled. Preview and level starts go up to the owning list screen,
 * while unlocks and favourites are written to the shared music catalogue from here. An unlock ends
 * by asking the owner to refill its list. Cover loads and adverts finish later through callbacks
 * that first check the row still exists.
 */
#include "ui/views/music_item.h"

#include <string>

#include "core/asset_manager.h"
#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/event_text.h"
#include "core/language_manager.h"
#include "core/save_keys.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/animation.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "meta/music/music_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/framework/roll_display.h"

namespace tempolane {

namespace {

constexpr const char* kPassedOnLog = "透下去的物体：";
constexpr const char* kCoverName = "Sp_Cover";
constexpr const char* kBackgroundName = "Bg";
constexpr float kFavouritePopTime = 0.3f;

// Empty references are skipped, so a template may leave out badges or state nodes.
void Show(const engine::Ref<engine::GameObject>& node, bool shown) {
    if (engine::GameObject* object = node.get()) object->SetActive(shown);
}

const char* StateName(MusicState state) {
    switch (state) {
        case MusicState::Loading: return "Loading";
        case MusicState::Playing: return "Playing";
        case MusicState::Pause: return "Pause";
        case MusicState::Idle: return "Idle";
    }
    return "Idle";
}

// The scrolling box is looked for from the text upwards; a text without one is left as it is.
void ResetRoll(const engine::Ref<engine::Text>& text) {
    if (engine::Text* shown = text.get())
        if (auto* roll = shown->gameObject()->GetComponentInParent<RollDisplay>()) roll->Reset();
}

}  // namespace

void MusicItem::Describe(engine::FieldVisitor& v) {
    v.Ref("musicName", musicName);
    v.Ref("singer", singer);
    v.Ref("cost", cost);
    v.Ref("cover", cover);
    v.Refs("states", states);
    v.Refs("stars", stars);
    v.Ref("favourite", favourite);
    v.Refs("difficulties", difficulties);
    v.Ref("lockNode", lockNode);
    v.Ref("unlockNode", unlockNode);
    v.Ref("coinNode", coinNode);
    v.Ref("adNode", adNode);
    v.Ref("hotNode", hotNode);
    v.Ref("newNode", newNode);
    v.Ref("favouriteNode", favouriteNode);
    v.Ref("starsNode", starsNode);
    v.Ref("playBtn", playBtn);
    v.Ref("coinBtn", coinBtn);
    v.Ref("adBtn", adBtn);
    v.Ref("favouriteBtn", favouriteBtn);
    v.Ref("coverBtn", coverBtn);
}

void MusicItem::Awake() {
    auto bind = [this](const engine::Ref<engine::GameObject>& node, void (MusicItem::*action)()) {
        BindClick(node.get(), this, [this, action] { (this->*action)(); });
    };
    bind(playBtn, &MusicItem::StartGame);
    bind(coinBtn, &MusicItem::UnlockByCoin);
    bind(adBtn, &MusicItem::UnlockByAd);
    bind(favouriteBtn, &MusicItem::SetFavourite);
    // The same action that OnPointerClick picks for a tap on the cover.
    bind(coverBtn, &MusicItem::StopMusic);
}

MusicListOwner* MusicItem::Owner() const {
    auto* owner = gameObject()->GetComponentInParent<MusicListOwner>();
    if (!owner)
        engine::Log::Warning("MusicItem: the row of song " + std::to_string(data.id) +
                             " is not inside a song list screen; the tap is dropped");
    return owner;
}

void MusicItem::Init(const MusicData& song) {
    // Copied first because LoadCover and SwitchState read data, not the parameter.
    data = song;
    if (auto* text = musicName.get()) text->SetText(song.name);
    if (auto* text = singer.get()) text->SetText(song.singer);
    ResetRoll(musicName);
    ResetRoll(singer);
    LoadCover();
    const bool unlocked = song.isUnlock;
    Show(favouriteNode, unlocked);
    Show(starsNode, unlocked);
    Show(lockNode, !unlocked);
    Show(unlockNode, unlocked);
    if (!unlocked) {
        // Type 0 offers notes, 1 an advert and 2 both. Any other value shows neither way to
        // unlock, and the price is written only when notes are accepted.
        const bool byNotes = song.unlockType == 0 || song.unlockType == 2;
        const bool byAdvert = song.unlockType == 1 || song.unlockType == 2;
        Show(coinNode, byNotes);
        Show(adNode, byAdvert);
        if (auto* text = cost.get(); text && byNotes) text->SetText(std::to_string(song.unlockValue));
    }
    Show(hotNode, song.isHot);
    Show(newNode, song.isNew);
    Show(favourite, song.isFavorite);
    // With star at 2 and three nodes, nodes 0 and 1 are shown and node 2 is hidden.
    for (size_t i = 0; i < stars.size(); ++i) Show(stars[i], static_cast<int>(i) < song.star);
    // The node is matched by its exact name, so a difficulty with no node of that name hides them
    // all.
    for (const auto& node : difficulties)
        if (engine::GameObject* object = node.get()) object->SetActive(object->name() == song.difficulty);
    // Clears the state left by the row's previous song. For the song now playing, SwitchState
    // replaces Idle with the real state.
    SwitchState(MusicState::Idle);
}

void MusicItem::LoadCover() {
    engine::Image* image = cover.get();
    AssetManager* assets = AssetManager::Instance();
    // Leaves before coverAddress_ is recorded, so a later Init asks for the cover again.
    if (!image || !assets) return;
    const std::string address = address::Cover(data.area, data.coverUrl);
    // Refilling a row with the same cover keeps its sprite, without blanking it or asking for
    // another load.
    if (address == coverAddress_) return;
    coverAddress_ = address;
    // A recycled row may show another song before this cover arrives; the
    // cover is taken only while the row still asks for it.
    image->SetSprite(nullptr);
    engine::Ref<MusicItem> self(this);
    assets->LoadAssetAsync<engine::Sprite>(address, [self, address](std::shared_ptr<engine::Sprite> sprite) {
        MusicItem* item = self.get();
        if (!item || item->coverAddress_ != address) return;
        if (engine::Image* shown = item->cover.get()) shown->SetSprite(std::move(sprite));
    });
}

void MusicItem::SwitchState(MusicState state) {
    MusicManager& music = MusicManager::Instance();
    // The manager's state wins over the argument for the current song, so a row scrolled back into
    // view or refilled still shows its preview as loading, playing or paused.
    if (data.id == music.nowPlayingId) state = music.GetNowState();
    nowState = state;
    const std::string wanted = std::string("State_") + StateName(state);
    for (const auto& node : states) {
        engine::GameObject* object = node.get();
        if (!object) continue;
        // State nodes are found by name: Playing shows "State_Playing" and hides the others in the
        // list.
        const bool shown = object->name() == wanted;
        object->SetActive(shown);
        if (shown && (state == MusicState::Loading || state == MusicState::Playing))
            if (auto* clip = object->GetComponent<engine::Animation>()) {
                clip->Stop();
                clip->Play();
            }
    }
}

void MusicItem::PlayMusic() {
    if (MusicListOwner* owner = Owner()) owner->PlayMusic(*this);
}

void MusicItem::StopMusic() {
    engine::Log::Info("StopMusic:" + std::to_string(data.id));
    if (MusicListOwner* owner = Owner()) owner->StopMusic(*this);
}

void MusicItem::StartGame() {
    if (MusicListOwner* owner = Owner()) owner->StartGame(*this);
}

// A row drawn before its song was unlocked elsewhere (another row, the other
// screen) catches up instead of charging again.
bool MusicItem::AlreadyUnlocked() {
    // The row's data is a copy taken in Init and can be behind the catalogue, so the catalogue is
    // asked. A song it does not know counts as locked.
    const MusicData* song = MusicManager::Instance().GetMusicData(data.id);
    if (!song || !song->isUnlock) return false;
    data.isUnlock = true;
    AfterUnlock();
    return true;
}

void MusicItem::UnlockByCoin() {
    if (AlreadyUnlocked()) return;
    DataManager& store = DataManager::Instance();
    const int balance = store.GetData<int>(keys::kNote, 0);
    // A balance equal to the price is enough: 100 notes for a song costing 100 leaves 0.
    if (balance < data.unlockValue) {
        ToastText(text::kNotEnoughNotes);
        return;
    }
    Unlock();
    store.SetData(keys::kNote, balance - data.unlockValue);
    // Sent after the new balance is stored, so a listener that reads it gets the reduced amount.
    EventManager::Dispatch(events::kUpdateNote);
    // Kept last because refilling the list may give this row another song, and the steps above
    // still need the id and price of the one being bought.
    AfterUnlock();
}

void MusicItem::UnlockByAd() {
    if (AlreadyUnlocked()) return;
    BrisolSdk& sdk = BrisolSdk::Instance();
    if (!sdk.HasVideo()) {
        ToastText(text::kNoVideo);
        return;
    }
    // The row may be gone by the time the advert ends, so the callback holds a reference and
    // checks it instead of using this directly.
    engine::Ref<MusicItem> self(this);
    sdk.ShowVideo(
        "unlockSong",
        [self] {
            if (MusicItem* item = self.get()) {
                item->Unlock();
                item->AfterUnlock();
            }
        },
        [] { ToastText(text::kNoVideo); }, this);
}

// Marks the song unlocked in the catalogue and in the row's copy, then reports it. It neither
// checks nor charges, and it leaves the refresh to the caller through AfterUnlock.
void MusicItem::Unlock() {
    MusicManager::Instance().UnlockMusic(data.id);
    data.isUnlock = true;
    BrisolSdk::Instance().DoEventMultiple(analytics::kUnlock, analytics::UnlockSongItems(data.name),
                                          analytics::kClickLevel);
}

void MusicItem::AfterUnlock() {
    if (MusicListOwner* owner = Owner()) owner->RefreshList();
}

void MusicItem::SetFavourite() {
    data.isFavorite = !data.isFavorite;
    if (engine::GameObject* mark = favourite.get()) {
        // A pop still running from an earlier tap would go on scaling the mark, so it is ended
        // before the mark is hidden or popped again.
        scene().Get<engine::TweenManager>()->KillTweens(mark);
        if (data.isFavorite) PopFavourite(*mark);
    }
    MusicManager::Instance().SetFavourite(data.id, data.isFavorite);
    Show(favourite, data.isFavorite);
}

void MusicItem::PopFavourite(engine::GameObject& mark) {
    mark.SetActive(true);
    // The mark starts at ten times its size, shrinks to half in 0.3 s while fading in, then grows
    // to full size in another 0.3 s. Without an alpha group only the scaling runs.
    mark.transform().SetLocalScale(engine::Vec3(10.0f, 10.0f, 1.0f));
    auto* group = mark.GetComponent<engine::AlphaGroup>();
    if (group) {
        // The fade acts on the group, not on the mark, so it is ended separately from the tweens
        // SetFavourite kills.
        scene().Get<engine::TweenManager>()->KillTweens(group);
        group->SetAlpha(0.0f);
    }
    auto pop = engine::Sequence::Create(&mark);
    pop.Append(engine::Tween::Scale(&mark, 0.5f, kFavouritePopTime).SetEase(engine::Ease::OutSine));
    if (group) pop.Join(engine::UiTween::Fade(group, 1.0f, kFavouritePopTime).SetEase(engine::Ease::OutSine));
    pop.Append(engine::Tween::Scale(&mark, 1.0f, kFavouritePopTime).SetEase(engine::Ease::OutBack));
}

void MusicItem::OnPointerDown(engine::PointerEventData& event) {
    PassOn<engine::IPointerDownHandler>(event);
}

void MusicItem::OnPointerUp(engine::PointerEventData& event) {
    PassOn<engine::IPointerUpHandler>(event);
}

void MusicItem::OnPointerClick(engine::PointerEventData& event) {
    // A click that is itself being passed through is dropped here, so the row neither passes it on
    // again nor acts on it.
    if (event.passingThrough) return;
    PassOn<engine::ISubmitHandler, engine::IPointerClickHandler>(event);
    // All hits are searched for the cover before any is tested as background. A tap that hits both
    // therefore runs StopMusic alone, whatever the order of the hits.
    for (const engine::RaycastResult& hit : event.raycastResults)
        if (const engine::GameObject* object = hit.object();
            object && object->name().find(kCoverName) != std::string::npos) {
            StopMusic();
            return;
        }
    // Names are matched by substring, so any hit object with "Bg" in its name starts the preview;
    // a tap hitting neither name does nothing more.
    for (const engine::RaycastResult& hit : event.raycastResults)
        if (const engine::GameObject* object = hit.object();
            object && object->name().find(kBackgroundName) != std::string::npos) {
            PlayMusic();
            return;
        }
}

template <class... Handlers>
void MusicItem::PassOn(engine::PointerEventData& event) {
    // The call in the loop header does the passing on; the body only logs each object it returns.
    for (engine::GameObject* object :
         engine::ExecuteEvents::PassThrough<Handlers...>(gameObject(), event))
        engine::Log::Info(kPassedOnLog + object->name());
}

}  // namespace tempolane
