#include "engine/render/render_settings.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "render_fixture.h"

using namespace engine;

namespace {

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
    auto texturedAndColoured = std::make_shared<Material>(*textured);
    texturedAndColoured->SetColor(Color{0.5f, 1, 1, 1});
    auto plain = std::make_shared<Material>("Skybox");

    struct Case {
        const char* label;
        std::shared_ptr<Material> sky;
        Color expected;  // ambient after the refresh
    };
    const Color start{0.2f, 0.2f, 0.2f, 1};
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
        EXPECT_EQ(settings.ambientRefreshCount(), ++refreshes) << c.label;
    }
}

TEST(RenderAmbient, BrokenSkyTextureIsReportedAndIgnored) {
    LogCapture log;
    RenderSettings settings;
    auto sky = std::make_shared<Material>("Skybox");
    sky->SetMainTexture(std::make_shared<Texture>(Texture{"Assets/sky.png", 4, 4, {1, 2, 3}}));
    settings.skybox = sky;
    settings.RefreshAmbient();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Assets/sky.png"));
    EXPECT_EQ(settings.ambientLight, (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(settings.ambientRefreshCount(), 1u);
}
