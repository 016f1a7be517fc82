/*
 * Covers how RenderSettings takes its ambient light from the skybox material, and how a
 * FogSettings component in a template reaches the fog fields. The ambient follows the sky when
 * RefreshAmbient is called, not when a sky is assigned or a frame runs, so the tests assign,
 * refresh, then read the colour and the refresh counter. Fog arrives by another route: when the
 * object holding the component becomes active.
 */
#include "engine/render/render_settings.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/scene/template.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// Compares within 1e-3 per channel, since averaging and tinting work in floats; the label tells
// which case failed.
void ExpectColor(const Color& actual, const Color& expected, const std::string& label) {
    EXPECT_NEAR(actual.r, expected.r, 1e-3f) << label;
    EXPECT_NEAR(actual.g, expected.g, 1e-3f) << label;
    EXPECT_NEAR(actual.b, expected.b, 1e-3f) << label;
    EXPECT_NEAR(actual.a, expected.a, 1e-3f) << label;
}

}  // namespace

TEST(RenderAmbient, RefreshFollowsTheSkyAndCountsEveryRefresh) {
    rendertest::TempFolder folder;
    // Red, blue, and two black pixels: the average is (0.25, 0, 0.25).
    folder.WritePng("Textures/sky.png", 2, 2,
                    {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    auto skyTexture = folder.Textures()("Assets/Textures/sky.png");
    ASSERT_NE(skyTexture, nullptr);

    auto tinted = std::make_shared<Material>("Skybox");
    tinted->SetColor("_Tint", {0.2f, 0.4f, 0.6f, 0.5f});
    auto textured = std::make_shared<Material>("Skybox");
    textured->SetMainTexture(skyTexture);
    // The copy must own its colour: tinting it here, before the cases run, may not alter what the
    // textured sky gives.
    auto texturedAndColoured = std::make_shared<Material>(*textured);
    texturedAndColoured->SetColor(Color{0.5f, 1, 1, 1});
    auto plain = std::make_shared<Material>("Skybox");

    struct Case {
        const char* label;
        std::shared_ptr<Material> sky;
        Color expected;  // ambient after the refresh
    };
    const Color start{0.2f, 0.2f, 0.2f, 1};
    // The order matters: the settings carry over, so the last two cases expect what the third
    // left. Its red is the average 0.25 times the colour's 0.5, which is 0.125; its blue is 0.25
    // times 1.
    const Case cases[] = {
        {"a tint gives its colour, opaque", tinted, {0.2f, 0.4f, 0.6f, 1}},
        {"a texture gives its average", textured, {0.25f, 0, 0.25f, 1}},
        {"a colour tints the texture", texturedAndColoured, {0.125f, 0, 0.25f, 1}},
        {"a sky with no colour keeps the ambient", plain, {0.125f, 0, 0.25f, 1}},
        {"no sky keeps the ambient", nullptr, {0.125f, 0, 0.25f, 1}},
    };

    Engine engine(rendertest::FixedStep());
    RenderSettings& settings = engine.renderSettings();
    ExpectColor(settings.ambientLight, start, "before any refresh");
    settings.skybox = tinted;
    engine.Step();
    ExpectColor(settings.ambientLight, start, "a sky change alone does not relight");
    EXPECT_EQ(settings.ambientRefreshCount(), 0u);

    uint64_t refreshes = 0;
    for (const Case& c : cases) {
        settings.skybox = c.sky;
        settings.RefreshAmbient();
        ExpectColor(settings.ambientLight, c.expected, c.label);
        // A refresh counts even when the sky gives nothing and the ambient stays.
        EXPECT_EQ(settings.ambientRefreshCount(), ++refreshes) << c.label;
    }
}

TEST(RenderAmbient, BrokenSkyTextureIsReportedAndIgnored) {
    LogCapture log;
    RenderSettings settings;
    auto sky = std::make_shared<Material>("Skybox");
    // A 4 x 4 RGBA image needs 64 bytes; three are given, so the size and the data disagree.
    sky->SetMainTexture(std::make_shared<Texture>(Texture{"Assets/sky.png", 4, 4, {1, 2, 3}}));
    settings.skybox = sky;
    settings.RefreshAmbient();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Assets/sky.png"));
    EXPECT_EQ(settings.ambientLight, (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(settings.ambientRefreshCount(), 1u);
    // The texture is judged once: the next gates neither walk it nor warn again.
    settings.RefreshAmbient();
    settings.RefreshAmbient();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(settings.ambientRefreshCount(), 3u);
}

// A scene template brings its own fog; the colour stays with whoever sets it.
TEST(FogSettingsTest, ATemplatesFogReachesTheRenderSettingsWhenItIsShown) {
    LogCapture log;
    engine::Engine engine(rendertest::FixedStep());
    engine::RenderSettings& look = engine.renderSettings();
    look.fogColor = engine::Color{0.1f, 0.2f, 0.3f, 1.0f};
    auto level = engine::Template::Parse(R"({"name": "Level", "active": false, "components": [
        {"type": "FogSettings", "fogMode": "exponential", "fogDensity": 0.02,
         "fogStartDistance": 50, "fogEndDistance": 400}]})",
                                         "Level");
    ASSERT_TRUE(level);
    engine::GameObject* object = level->Instantiate(engine);
    EXPECT_FALSE(look.fog);  // not while the scene is hidden
    // No engine step follows: activation itself must write the fog fields.
    object->SetActive(true);
    EXPECT_TRUE(look.fog);
    EXPECT_EQ(look.fogMode, engine::FogMode::Exponential);
    EXPECT_FLOAT_EQ(look.fogDensity, 0.02f);
    EXPECT_FLOAT_EQ(look.fogStartDistance, 50.0f);
    EXPECT_FLOAT_EQ(look.fogEndDistance, 400.0f);
    // The template names no fog colour, so the one set beforehand must survive.
    EXPECT_FLOAT_EQ(look.fogColor.b, 0.3f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}
