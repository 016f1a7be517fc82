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
