#include "core/game_context.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/log/log.h"
#include "engine/scene/scene.h"

using tempolane::GameContext;

TEST(GameContextTest, ContextsEndedOutOfOrderLeaveTheLiveOneCurrent) {
    const bool before = GameContext::Exists();
    engine::Scene scene;
    auto first = std::make_unique<GameContext>(scene);
    auto second = std::make_unique<GameContext>(scene);
    EXPECT_EQ(&GameContext::Current(), second.get());

    engine::LogCapture log;
    first.reset();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "reverse order of creation"));
    EXPECT_EQ(&GameContext::Current(), second.get()) << "never the destroyed one";
    second.reset();
    EXPECT_EQ(GameContext::Exists(), before);
}

// A manager reached before any context exists (an option applied too early)
// stops with a message that says what is missing, not a crash somewhere later.
TEST(GameContextDeathTest, CurrentWithNoContextAliveSaysSo) {
    if (GameContext::Exists()) GTEST_SKIP() << "a context of this process is alive";
    EXPECT_DEATH(GameContext::Current(), "no game context is alive");
}
