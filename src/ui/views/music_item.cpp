#include "ui/views/music_item.h"

#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace tempolane {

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
}

void MusicItem::Awake() {
    auto bind = [this](const engine::Ref<engine::GameObject>& node, void (MusicItem::*action)()) {
        if (engine::GameObject* object = node.get())
            if (auto* button = object->GetComponent<engine::Button>())
                button->onClick.Connect(this, [this, action] { (this->*action)(); });
    };
    bind(playBtn, &MusicItem::StartGame);
    bind(coinBtn, &MusicItem::UnlockByCoin);
    bind(adBtn, &MusicItem::UnlockByAd);
    bind(favouriteBtn, &MusicItem::SetFavourite);
}

MusicListOwner* MusicItem::Owner() const {
    auto* owner = gameObject()->GetComponentInParent<MusicListOwner>();
    if (!owner) engine::Log::Warning("MusicItem: the row of song " + std::to_string(data.id) +
                                     " is not inside a song list screen; the tap is dropped");
    return owner;
}

void MusicItem::Init(const MusicData& song) {
    data = song;
    if (auto* text = musicName.get()) text->SetText(song.name);
    if (auto* text = singer.get()) text->SetText(song.singer);
    SwitchState(MusicState::Idle);
}

void MusicItem::SwitchState(MusicState state) {
    nowState = state;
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

void MusicItem::UnlockByCoin() {}
void MusicItem::UnlockByAd() {}
void MusicItem::SetFavourite() {}

void MusicItem::AfterUnlock() {
    if (MusicListOwner* owner = Owner()) owner->RefreshList();
}

void MusicItem::OnPointerClick(engine::PointerEventData&) {}
void MusicItem::OnPointerDown(engine::PointerEventData&) {}
void MusicItem::OnPointerUp(engine::PointerEventData&) {}

}  // namespace tempolane
