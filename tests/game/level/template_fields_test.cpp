// Counts that the level's templates give are capped, so a damaged template
// cannot make the level build without bound.

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"
#include "game/level/road_manager.h"

namespace {

TEST(LevelTemplateCaps, HugeRoadCountIsCappedWithAWarning) {
    for (const char* props : {R"({"roadCount": 2147483647})", R"({"roadCount": 3e38})"}) {
        engine::Scene scene;
        auto object = scene.CreateDetached("Road");
        auto* road = object->AddComponent<tempolane::RoadManager>();
        const engine::Json json = engine::Json::parse(props);
        engine::LogCapture log;
        road->Load(engine::TemplateProps(json, *object, nullptr, "Road RoadManager"));
        EXPECT_LE(road->roadCount, tempolane::RoadManager::kMaxRoadCount) << props;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"roadCount\"")) << props;
    }
}

}  // namespace
