/*
 * Checks that LogCapture leaves out lines logged before it was created, and that Contains searches
 * all levels or just the one given.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(LogTest, CaptureSeesLinesByLevelOnlyWhileItLives) {
    Log::Info("an earlier line");
    LogCapture log;
    Log::Warning("Images are destroyed before the resource has finished loading: x");
    Log::Error("boom");
    EXPECT_FALSE(log.Contains("an earlier line"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Images are destroyed"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Images are destroyed"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}
