// The app's lifecycle: each change logs its line, and losing the focus or
// quitting writes the player's data to the real preferences file.

#include "app/app_lifecycle.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "support/game_test.h"

namespace {

using engine::Lifecycle;

class AppLifecycle : public testsupport::GameTest {
  public:
    AppLifecycle() { Restart(); }
};

TEST_F(AppLifecycle, FocusLossAndQuitSaveTheStoreAndEveryChangeLogsItsLine) {
    struct Case {
        Lifecycle event;
        const char* line;
        bool saves;
    };
    const Case cases[] = {
        {Lifecycle::FocusLost, "后台", true},    {Lifecycle::Quit, "游戏退出了！！", true},
        {Lifecycle::Paused, "暂停", false},      {Lifecycle::Resumed, "运行", false},
        {Lifecycle::FocusGained, "前台", false},
    };
    int coins = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ++coins;
        store().SetData("coin", coins);
        engine::LogCapture log;
        tempolane::OnAppLifecycle(c.event);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.line));
        // A new start reads only what reached the file.
        Restart();
        EXPECT_EQ(store().GetData("coin", 0), c.saves ? coins : coins - 1);
        store().SetData("coin", coins);
        store().SaveData();
    }
}

}  // namespace
