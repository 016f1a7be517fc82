// The home screen from its shipped template over the shipped catalogs.

#include "ui/views/home_view.h"

#include "engine/log/log.h"
#include "home_fixture.h"
#include "ui/views/set_up_view.h"

namespace hometest {
namespace {

using tempolane::HomeView;
using tempolane::SetUpView;

TEST_F(ScreensTest, ShippedHomeAndSettingsTemplatesBuildWithoutWarnings) {
    engine::LogCapture log;
    HomeView& home = Open<HomeView>();
    SetUpView& setUp = Open<SetUpView>();
    EXPECT_EQ(home.tags.size(), 3u);
    EXPECT_NE(home.scroll.get(), nullptr);
    EXPECT_EQ(setUp.stars.size(), 5u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << Complaints(log);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << Complaints(log);
}

}  // namespace
}  // namespace hometest
