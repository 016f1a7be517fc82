/*
 * Drives a progress bar by time alone, not by bytes loaded. Each enable restarts it from zero, and
 * each update eases it towards its cap until a reported problem stops it.
 */
#include "ui/views/loading_view.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_catalog.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"

namespace tempolane {

void LoadingView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("progressBar", progressBar);
    v.Ref("title", title);
    v.Ref("hint", hint);
}

void LoadingView::OnEnable() {
    progress_ = 0.0f;
    ApplyProgress();
}

void LoadingView::ShowProblem(const std::string& problem) {
    stopped_ = true;
    if (auto* text = title.get()) text->SetText("Cannot start");
    if (auto* text = hint.get()) text->SetText(problem + ". Reinstall the game to repair it.");
}

void LoadingView::Update(float dt) {
    if (stopped_) return;
    // Idle uses the faster rate. From 0, half a second idle gives a step of 1 - e^-1, about 0.63,
    // so the bar reaches about 0.60.
    float rate = scene().Get<engine::AssetCatalog>()->loading() > 0 ? kRateLoading : kRateIdle;
    // Eases towards the cap: quick at first, slower near the end, never there.
    float step = 1.0f - std::exp(-rate * std::max(dt, 0.0f));
    progress_ += (kMaxProgress - progress_) * step;
    ApplyProgress();
}

void LoadingView::ApplyProgress() {
    if (auto* bar = progressBar.get()) bar->SetFillAmount(progress_);
}

}  // namespace tempolane
