// The view templates that ship with the game load, build and run without warnings.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "ui/views/loading_view.h"
#include "ui/views/no_network_view.h"
#include "view_fixture.h"

namespace uitest {
namespace {

class ShippedViewsTest : public UiTest {
  protected:
    ShippedViewsTest() {
        namespace fs = std::filesystem;
        fs::copy(fs::path(TEMPOLANE_ASSETS) / "UI", assets_.path() / "UI",
                 fs::copy_options::recursive);
    }
};

TEST_F(ShippedViewsTest, LoadingViewShowsAMovingBarThatNeverFillsUp) {
    engine::LogCapture log;
    ui().ShowUI<tempolane::LoadingView>();
    Run(0.2f);
    auto* view = ui().GetUI<tempolane::LoadingView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->layer, tempolane::Layer::System);
    ASSERT_NE(view->progressBar.get(), nullptr);
    float early = view->progressBar->fillAmount();
    EXPECT_GT(early, 0.0f);
    Run(30.0f);
    float late = view->progressBar->fillAmount();
    EXPECT_GT(late, early);
    EXPECT_LT(late, 1.0f);
    // Shown again, it starts from the beginning.
    ui().HideUI<tempolane::LoadingView>(nullptr, false);
    ui().ShowUI<tempolane::LoadingView>(nullptr, false);
    EXPECT_FLOAT_EQ(view->progressBar->fillAmount(), 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// A level whose song is cached shows and hides the loading screen in one go;
// it must not stay up (it would block every touch).
TEST_F(ShippedViewsTest, LoadingViewHiddenWhileItFadesInGoesAway) {
    engine::LogCapture log;
    // The first time, the hide comes before the template has even arrived.
    ui().ShowUI<tempolane::LoadingView>();
    ui().HideUI<tempolane::LoadingView>();
    Run(1.0f);
    auto* view = ui().GetUI<tempolane::LoadingView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->gameObject()->activeInHierarchy());
    for (float after : {0.0f, 0.1f, 0.25f}) {
        ui().ShowUI<tempolane::LoadingView>();
        Run(after);
        ui().HideUI<tempolane::LoadingView>();
        Run(1.0f);
        EXPECT_FALSE(view->gameObject()->activeInHierarchy()) << "hidden " << after << " s in";
        EXPECT_FALSE(view->isAnimation) << after;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(ShippedViewsTest, NoNetworkViewShowsAndHides) {
    engine::LogCapture log;
    ui().ShowUI<tempolane::NoNetworkView>();
    Run(0.5f);
    auto* view = ui().GetUI<tempolane::NoNetworkView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->gameObject()->activeInHierarchy());
    EXPECT_FLOAT_EQ(view->AnimatedNode()->transform().localScale().x, 1.0f);
    ui().HideUI<tempolane::NoNetworkView>();
    Run(0.5f);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace uitest
