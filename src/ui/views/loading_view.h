#pragma once
// The loading screen: a backdrop, a panel and a progress bar that keeps moving
// while the screen is up, so a long load never looks frozen. Shown and hidden
// around loads by the boot, the home screen and the result screen.

#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/framework/view_base.h"

namespace tempolane {

class LoadingView : public ViewOf<LoadingView> {
  public:
    static constexpr const char* ViewName() { return "LoadingView"; }
    // The bar never fills up on its own: the screen is hidden when the load is done.
    static constexpr float kMaxProgress = 0.95f;
    // Share of the distance left to kMaxProgress covered per second, while
    // loads are pending and while nothing is in flight any more.
    static constexpr float kRateLoading = 0.6f;
    static constexpr float kRateIdle = 2.0f;

    // A Filled image (path "progressBar" in the template).
    engine::Ref<engine::Image> progressBar;

    // The texts "ViewNode/Panel/Title" and "ViewNode/Panel/Hint" of the template.
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> hint;

    float progress() const { return progress_; }
    // Puts a start-up that cannot go on into words on the screen, and stops the bar.
    void ShowProblem(const std::string& problem);
    bool stopped() const { return stopped_; }

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void OnEnable() override;
    void Update(float dt) override;

  private:
    void ApplyProgress();
    float progress_ = 0.0f;
    bool stopped_ = false;
};

}  // namespace tempolane
