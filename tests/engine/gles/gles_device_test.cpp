// The OpenGL ES 3 device under Mesa's software driver: a small level frame
// built from the shipped road template, read back pixel by pixel.

#include "engine/gles/gles_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/scene/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "gl_context.h"

using namespace engine;

namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 320;
const Color kFog = Color::FromHex("#4A8AD6").value();

struct Rgb {
    int r, g, b;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const TemplateNode* Child(const TemplateNode& node, const std::string& path) {
    const TemplateNode* at = &node;
    std::stringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');) {
        const TemplateNode* next = nullptr;
        for (const TemplateNode& child : at->children)
            if (child.name == name) next = &child;
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

class GlesDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = std::make_unique<glestest::GlContext>(kWidth, kHeight);
        if (!context_->ok()) GTEST_SKIP() << context_->reason();
    }

    // The level's road ahead of a chase camera, under the second level
    // colour's sky and the first colour's fog, with a red panel and a label.
    std::unique_ptr<Engine> LevelFrame(std::vector<ShaderSource> replacements = {}) {
        EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = 1.0f / 60.0f;
        config.assetWorkers = 0;
        config.renderDevice = CreateGlesDevice({kWidth, kHeight}, std::move(replacements));
        if (!config.renderDevice) return nullptr;
        auto engine = std::make_unique<Engine>(std::move(config));
        engine->device().SetScreenSize({kWidth, kHeight});

        const std::string text =
            ReadFile(std::string(TEMPOLANE_ASSETS) + "/Prefabs/Level/LevelScene.prefab");
        const Json level = Json::parse(text);
        auto scene = Template::Parse(text, "LevelScene");
        const TemplateNode* piece = Child(scene->root(), "GameManager/Road/Templates/RoadPiece");
        EXPECT_NE(piece, nullptr);
        if (!piece) return nullptr;
        TemplateNode road = *piece;
        road.active = true;
        Template roadTemplate("RoadPiece", road);
        // Copies of one piece share its mesh, as the level's road ring does.
        GameObject* first = roadTemplate.Instantiate(*engine);
        for (int i = 0; i < 10; ++i) {
            GameObject* copy = i == 0 ? first : engine->scene().Instantiate(*first);
            copy->transform().SetPosition({0, 0, 50.0f + 100.0f * static_cast<float>(i)});
        }
        GameObject* eye = engine->scene().CreateObject("Camera");
        eye->SetTag(std::string(Camera::kMainCameraTag));
        eye->transform().SetPosition({0, 6, -20});
        eye->transform().SetEulerAngles({8, 0, 0});
        eye->AddComponent<Camera>();

        RenderSettings& look = engine->renderSettings();
        const Json& skies = level["children"][2]["components"][0]["skyboxs"];
        look.skybox = Material::FromJson(skies[1], nullptr, "test sky");
        look.RefreshAmbient();
        look.fog = true;
        look.fogColor = kFog;
        look.fogMode = FogMode::ExponentialSquared;
        look.fogDensity = 0.01f;

        GameObject* canvas = engine->scene().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        panel_ = Box(*engine, canvas, "Panel", {20, 1000}, {300, 120});
        panel_->AddComponent<Image>()->SetColor(Color{1, 0, 0, 1});
        GameObject* label = Box(*engine, panel_, "Label", {0, 0}, {300, 120});
        auto* words = label->AddComponent<Text>();
        words->SetText("MMMM");
        words->fontSize = 80;
        words->alignment = TextAnchor::MiddleCenter;
        engine->Step();
        engine->Step();
        EXPECT_TRUE(engine->renderer().ReadPixels(pixels_, width_, height_));
        if (const char* dump = std::getenv("GLES_TEST_DUMP")) {
            std::ofstream out(dump, std::ios::binary);
            out << "P6 " << width_ << " " << height_ << " 255\n";
            for (size_t i = 0; i < pixels_.size(); i += 4)
                out.write(reinterpret_cast<const char*>(&pixels_[i]), 3);
        }
        return engine;
    }

    static GameObject* Box(Engine& engine, GameObject* parent, const std::string& name,
                           Vec2 position, Vec2 size) {
        GameObject* object = engine.scene().CreateObject(name, parent);
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.0f);
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        return object;
    }

    // Top-left origin, as ReadPixels gives rows.
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // The row where the chase camera (6 up, 8° down, 60° tall view) sees
    // the ground `ahead` units in front of it; the horizon when infinite.
    int GroundRow(float ahead) const {
        const float below = std::atan2(6.0f, ahead) - glm::radians(8.0f);
        const float ndc = -std::tan(below) / std::tan(glm::radians(30.0f));
        return static_cast<int>((1.0f - ndc) * 0.5f * static_cast<float>(height_));
    }
    // Canvas units are 720 wide; this screen is 180 pixels wide.
    static int Px(float units) { return static_cast<int>(units * kWidth / 720.0f); }
    int Row(float units) const { return height_ - 1 - Px(units); }

    std::unique_ptr<glestest::GlContext> context_;
    GameObject* panel_ = nullptr;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

int Near(int value, float expected) {
    return std::abs(value - static_cast<int>(expected * 255.0f + 0.5f));
}

TEST_F(GlesDeviceTest, DrawsSkyFoggedRoadAndUiWhereTheFramePlacesThem) {
    auto engine = LevelFrame();
    ASSERT_TRUE(engine);
    ASSERT_EQ(width_, kWidth);
    ASSERT_EQ(height_, kHeight);
    const int middle = kWidth / 2;

    // Above: the purple sky of the second colour (red and blue over green), not the blue fog.
    const Rgb sky = At(middle, 5);
    EXPECT_GT(sky.r, sky.g + 40) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT(sky.b, sky.g + 40);

    // Far down the road, just under the horizon: the fog colour.
    const Rgb far = At(middle, GroundRow(1e9f) + 4);
    EXPECT_LE(Near(far.r, kFog.r), 10) << far.r << "," << far.g << "," << far.b;
    EXPECT_LE(Near(far.g, kFog.g), 10);
    EXPECT_LE(Near(far.b, kFog.b), 10);

    // Near the camera the road shows its own texture, clear of fog.
    const Rgb near = At(middle, GroundRow(40));
    EXPECT_GT(Near(near.r, kFog.r) + Near(near.g, kFog.g) + Near(near.b, kFog.b), 60)
        << near.r << "," << near.g << "," << near.b;

    // The panel is red at its corner, and the label's glyphs draw white on it.
    const Rgb corner = At(Px(30), Row(1010));
    EXPECT_GT(corner.r, 240);
    EXPECT_LT(corner.g, 15);
    int whitest = 0;
    for (int y = Row(1110); y <= Row(1010); ++y)
        for (int x = Px(30); x < Px(310); ++x) whitest = std::max(whitest, At(x, y).g);
    EXPECT_GT(whitest, 200);

    const RenderDevice::FrameStats stats = engine->renderer().lastFrameStats();
    // Ten road pieces and twenty lines are three instanced calls, plus sky and UI.
    EXPECT_LE(stats.drawCalls, 6);
    EXPECT_GT(stats.triangles, 10 * 40);
}

TEST_F(GlesDeviceTest, ABrokenShaderIsLoggedWithItsNameAndDrawnInThePlainFallback) {
    LogCapture log;
    ShaderSource broken{"World", "#version 300 es\nvoid main() {\n  gl_Position = nothing;\n}\n",
                        "#version 300 es\nvoid main() {}\n"};
    auto engine = LevelFrame({broken});
    ASSERT_TRUE(engine);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "World: vertex shader: "));
    // The driver's message names the line.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "0:3"));
    const Rgb near = At(kWidth / 2, GroundRow(40));
    EXPECT_EQ(near.r, 255);
    EXPECT_EQ(near.g, 0);
    EXPECT_EQ(near.b, 255);
}

TEST_F(GlesDeviceTest, ReadPixelsHasNothingBeforeTheFirstFrame) {
    auto device = CreateGlesDevice({kWidth, kHeight});
    ASSERT_TRUE(device);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(device->drawsFrames());
    EXPECT_FALSE(device->ReadPixels(rgba, w, h));
}

}  // namespace
