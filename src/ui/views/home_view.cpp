#include "ui/views/home_view.h"

#include <cstdio>

#include "core/global.h"
#include "engine/scene/field_visitor.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_input.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "ui/framework/level_launcher.h"
#include "ui/framework/ui_list.h"

namespace tempolane {

void HomeView::DescribeView(engine::FieldVisitor& v) {
    v.Refs("tags", tags);
    v.Ref("scroll", scroll);
    v.Ref("icon", icon);
    v.Ref("nameText", nameText);
    v.Ref("oil", oil);
    v.Ref("oilRestore", oilRestore);
    v.Ref("unlockCost", unlockCost);
    v.Ref("unlockBtn", unlockBtn);
    v.Ref("oilEffect", oilEffect);
    v.Ref("oilEnd", oilEnd);
    v.Ref("idEditor", idEditor);
    v.Ref("leftBtn", leftBtn);
    v.Ref("rightBtn", rightBtn);
    v.Ref("setUpBtn", setUpBtn);
}

void HomeView::Awake() {}

void HomeView::Init() {
    if (isInit) return;
    ViewBase::Init();
}

void HomeView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
}

void HomeView::Update(float) {}

void HomeView::SwitchTag(int index) {
    SwitchList(index);
}

void HomeView::SwitchList(int index) {
    nowIndex = index;
}

void HomeView::OnTouchTag(int index) {
    if (index != nowIndex) SwitchTag(index);
}

void HomeView::StartGame(MusicItem& item) {
    LevelLauncher::Instance().Start({.songId = item.data.id,
                                     .carId = Global::Instance().selectCarId,
                                     .delay = 0.5f,
                                     .from = engine::Ref<ViewBase>(this),
                                     .done = nullptr});
}

void HomeView::PlayMusic(MusicItem&) {}
void HomeView::StopMusic(MusicItem&) {}
void HomeView::RefreshList() {}
void HomeView::OnSetUp() {}
void HomeView::RefreshInfo(const CarData&) {}
void HomeView::OnLeft() {}
void HomeView::OnRight() {}
void HomeView::OnUnlock() {}
void HomeView::OnText() {}

std::string HomeView::FormatRestore(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace tempolane
