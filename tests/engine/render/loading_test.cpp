/*
 * Loads render components from JSON and checks the fields that come out, with a small PNG in a
 * temporary folder standing behind the texture paths. The registry test covers creation by name,
 * the next one feeds well-formed JSON to each component's LoadJson, and the last feeds it bad
 * values. Log captures tie the two loading tests together: good input must produce no warning,
 * while a bad field must warn and leave a usable value behind.
 */
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/component_registry.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// The loader is built from the folder, so folder has to be declared first. SetUp runs after both
// exist, which means the image is written later than the loader is made and must be found when a
// path is asked for.
struct RenderLoading : testing::Test {
    void SetUp() override {
        // A 2x1 road texture: one red pixel, one green.
        folder.WritePng("Textures/road0.png", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    }
    rendertest::TempFolder folder;
    TextureLoader textures = folder.Textures();
};

}  // namespace

TEST_F(RenderLoading, RegistryCreatesEachRenderComponentByName) {
    ComponentRegistry registry;
    RegisterRenderComponents(registry);
    // The pointer argument only tells the lambda which type T is, so a null pointer will do and is
    // not read. An unknown name that yields no component fails as well, since dynamic_cast turns
    // null into null.
    auto is = [&]<class T>(const char* name, T*) {
        std::unique_ptr<Component> made = registry.Create(name);
        EXPECT_NE(dynamic_cast<T*>(made.get()), nullptr) << name;
    };
    is("MeshRenderer", static_cast<MeshRenderer*>(nullptr));
    is("SpriteRenderer", static_cast<SpriteRenderer*>(nullptr));
    is("Camera", static_cast<Camera*>(nullptr));
    is("ParticleSystem", static_cast<ParticleSystem*>(nullptr));
    is("TrailRenderer", static_cast<TrailRenderer*>(nullptr));
}

TEST_F(RenderLoading, RenderersReadTheirMaterialMeshAndFields) {
    // Stays alive through all the loads in this test, so the count at the end covers every
    // component.
    LogCapture log;
    MeshRenderer road;
    // The path starts with "Assets/" although the file was written under "Textures/", so the
    // loader maps that prefix to the root of the folder.
    road.LoadJson(Json::parse(R"({
        "mesh": "cube", "sortingOrder": 2,
        "material": {"shader": "Road", "floats": {"_SwerveX": 0, "_SwerveY": -0.5},
                     "colors": {"_RimColor": "#FF0000", "_Color": [0, 0, 1, 0.5]},
                     "textures": {"_MainTex": "Assets/Textures/road0.png"}}})"),
                  textures);
    ASSERT_NE(road.mesh, nullptr);
    EXPECT_EQ(road.mesh->name, "cube");
    EXPECT_EQ(road.sortingOrder, 2);
    // Reads the shared material because material() would make a private copy first.
    std::shared_ptr<Material> material = road.sharedMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader(), "Road");
    EXPECT_TRUE(material->HasFloat("_SwerveX"));
    EXPECT_FLOAT_EQ(material->GetFloat("_SwerveY"), -0.5f);
    EXPECT_EQ(material->GetColor("_RimColor"), Color::Red());
    // This colour was given as an array of numbers and the rim colour as a hex string; both forms
    // are accepted.
    EXPECT_EQ(material->color(), (Color{0, 0, 1, 0.5f}));
    ASSERT_NE(material->mainTexture(), nullptr);
    EXPECT_EQ(material->mainTexture()->width, 2);
    EXPECT_EQ(material->mainTexture()->pixels,
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));

    SpriteRenderer glow;
    glow.LoadJson(
        Json::parse(
            R"({"sprite": "Assets/Textures/road0.png", "color": "#00FF0080", "flipX": true})"),
        textures);
    ASSERT_NE(glow.sprite, nullptr);
    EXPECT_EQ(glow.sprite->texture->name, "Assets/Textures/road0.png");
    // The JSON gives no size, so the sprite takes that of its texture, 2 by 1 pixels.
    EXPECT_EQ(glow.sprite->width, 2.0f);
    EXPECT_EQ(glow.sprite->height, 1.0f);
    // The last two hex digits are alpha: 80 is 128 in decimal, so 128 / 255, about 0.502.
    EXPECT_NEAR(glow.color.a, 128.0f / 255, 1e-6f);
    EXPECT_TRUE(glow.flipX);
    EXPECT_FALSE(glow.flipY);

    TrailRenderer trail;
    trail.LoadJson(Json::parse(R"({
        "time": 0.3, "minVertexDistance": 0.05, "emitting": false,
        "widthCurve": [[0, 0.351], [1, 0.1]],
        "colorGradient": {"colorKeys": [{"color": "#FFFFFF", "time": 0}],
                          "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 0.8}]}})"),
                   textures);
    EXPECT_FLOAT_EQ(trail.time, 0.3f);
    EXPECT_FLOAT_EQ(trail.minVertexDistance, 0.05f);
    EXPECT_FALSE(trail.emitting);
    // Halfway between the two width keys: 0.351 - 0.251 * 0.5 = 0.2255.
    EXPECT_NEAR(trail.WidthAt(0.5f), 0.2255f, 1e-6f);
    // Alpha falls from 1 to 0 by time 0.8, so at 0.4 half is left, whatever the single colour key
    // says.
    EXPECT_NEAR(trail.ColorAt(0.4f).a, 0.5f, 1e-6f);

    Camera camera;
    camera.LoadJson(
        Json::parse(R"({"fieldOfView": 45, "farClipPlane": 300, "clearFlags": "solidColor",
                                     "backgroundColor": "#102030"})"));
    EXPECT_FLOAT_EQ(camera.fieldOfView, 45.0f);
    EXPECT_FLOAT_EQ(camera.nearClipPlane, 0.3f) << "an absent field keeps its default";
    EXPECT_FLOAT_EQ(camera.farClipPlane, 300.0f);
    EXPECT_EQ(camera.clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(camera.backgroundColor, *Color::FromHex("#102030"));

    ParticleSystem sparks;
    sparks.LoadJson(Json::parse(R"({
        "duration": 0.5, "loop": false, "playOnAwake": false, "startLifetime": 0.4,
        "startColor": [1, 0.5, 0, 1], "rateOverTime": 0, "maxParticles": 30,
        "bursts": [{"time": 0, "count": 12}, {"time": 0.2, "count": 3}],
        "simulationSpace": "world", "randomSeed": 9,
        "material": {"shader": "Particle", "textures": {"_MainTex": "Assets/Textures/road0.png"}}})"),
                    textures);
    EXPECT_FLOAT_EQ(sparks.duration, 0.5f);
    EXPECT_FALSE(sparks.loop);
    EXPECT_FALSE(sparks.playOnAwake);
    EXPECT_FLOAT_EQ(sparks.startLifetime, 0.4f);
    EXPECT_EQ(sparks.startColor, (Color{1, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(sparks.rateOverTime, 0.0f);
    EXPECT_EQ(sparks.maxParticles, 30);
    ASSERT_EQ(sparks.bursts.size(), 2u);
    EXPECT_FLOAT_EQ(sparks.bursts[1].time, 0.2f);
    EXPECT_EQ(sparks.bursts[1].count, 3);
    EXPECT_EQ(sparks.simulationSpace, SimulationSpace::World);
    EXPECT_EQ(sparks.randomSeed, 9u);
    // The material stands beside the emitter's own fields in the JSON but ends up on the nested
    // renderer.
    ASSERT_NE(sparks.renderer.sharedMaterial(), nullptr);
    EXPECT_NE(sparks.renderer.sharedMaterial()->mainTexture(), nullptr);

    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(RenderLoading, BadFieldsWarnAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        const char* warning;
    };
    const Case cases[] = {
        {R"({"material": "Road"})", "a material is an object"},
        {R"({"material": {"floats": {"_SwerveX": "wide"}}})",
         "\"_SwerveX\" should be a finite number"},
        {R"({"material": {"colors": {"_RimColor": "#GG0000"}}})",
         "\"_RimColor\" should be a colour"},
        {R"({"material": {"textures": {"_MainTex": "Assets/Textures/none.png"}}})",
         "texture 'Assets/Textures/none.png' not found"},
        {R"({"material": {"floats": [1, 2]}})", "\"floats\" should be an object"},
        {R"({"time": "long"})", "TrailRenderer: \"time\" should be a finite number"},
        {R"({"widthCurve": {"keys": 1}})", "a curve is a number"},
        {R"({"colorGradient": [1]})", "a gradient is an object"},
        {R"({"sortingOrder": 1.5})", "\"sortingOrder\" should be a whole number"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a warning from an earlier row from satisfying this
        // one.
        LogCapture log;
        TrailRenderer trail;
        trail.LoadJson(Json::parse(c.json), textures);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.json;
        // These checks run for every row, not just the field that was wrong: a bad value must
        // neither change its own field nor disturb the others.
        EXPECT_FLOAT_EQ(trail.time, 5.0f) << c.json;
        EXPECT_FLOAT_EQ(trail.WidthAt(0.5f), 1.0f) << c.json;
        EXPECT_EQ(trail.ColorAt(0.5f), Color::White()) << c.json;
        EXPECT_EQ(trail.sortingOrder, 0) << c.json;
    }

    LogCapture log;
    ParticleSystem sparks;
    sparks.LoadJson(
        Json::parse(
            R"({"bursts": {"count": 3}, "maxParticles": 1e12, "simulationSpace": "galaxy"})"),
        textures);
    EXPECT_TRUE(sparks.bursts.empty());
    // 1e12 is beyond the range of a 32-bit integer, so an unchecked conversion could give any
    // number. The field reads 1000 instead.
    EXPECT_EQ(sparks.maxParticles, 1000);
    EXPECT_EQ(sparks.simulationSpace, SimulationSpace::Local);
    // One warning for each of the three bad fields. This is counted before the camera loads below,
    // because its warning goes to the same capture.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);

    Camera camera;
    camera.LoadJson(Json::parse(R"({"clearFlags": "sky"})"));
    EXPECT_EQ(camera.clearFlags, CameraClearFlags::Skybox);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"clearFlags\" is \"sky\", expected one of"));
}
