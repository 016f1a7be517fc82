#include "ui/views/set_up_view.h"

#include "engine/scene/field_visitor.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace tempolane {

void SetUpView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("pauseNode", pauseNode);
    v.Ref("setUpNode", setUpNode);
    v.Ref("SoundVolume", SoundVolume);
    v.Ref("SoundVolumeFill", SoundVolumeFill);
    v.Refs("stars", stars);
    v.Ref("vibrateNode", vibrateNode);
    v.Ref("vibrateOn", vibrateOn);
}

void SetUpView::Init() {
    if (isInit) return;
    ViewBase::Init();
}

void SetUpView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
}

void SetUpView::Hide(bool isAnime) {
    ViewBase::Hide(isAnime);
}

void SetUpView::ShowSetUp() {
    if (auto* node = pauseNode.get()) node->SetActive(false);
    if (auto* node = setUpNode.get()) node->SetActive(true);
}

void SetUpView::ShowPause() {
    if (auto* node = setUpNode.get()) node->SetActive(false);
    if (auto* node = pauseNode.get()) node->SetActive(true);
}

void SetUpView::OnSliderMove() {}
void SetUpView::OnStar(int) {}
void SetUpView::OnRate() {}
void SetUpView::OnVibrate() {}
void SetUpView::OnContinue() {}
void SetUpView::OnRestart() {}
void SetUpView::OnHome() {}

}  // namespace tempolane
