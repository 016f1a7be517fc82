// The OpenGL ES 3 device under Mesa's software driver: a small level frame
// built from the shipped road template, read back pixel by pixel.

#include "engine/gles/gles_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"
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

// A frame made by hand: one camera at the origin looking along +z, and a
// plain-coloured quad filling the middle of the view for each mesh given.
RenderFrame QuadFrame(const std::vector<const Mesh*>& meshes, const Material& material) {
    RenderFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    CameraView view;
    view.projection = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 100.0f);
    view.clearFlags = CameraClearFlags::SolidColor;
    view.opaqueCount = static_cast<uint32_t>(meshes.size());
    frame.views.push_back(view);
    for (size_t i = 0; i < meshes.size(); ++i) {
        DrawItem item;
        item.mesh = meshes[i];
        item.material = &material;
        item.model = glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 5.0f + static_cast<float>(i)});
        item.depth = 5.0f + static_cast<float>(i);
        item.batchKey = i;
        frame.opaque.push_back(item);
    }
    return frame;
}

TEST_F(GlesDeviceTest, AMeshKeepsNoStaleCopyFromADeviceThatIsGone) {
    auto shared = Mesh::Quad(2.0f, 2.0f);
    auto other = Mesh::Quad(2.0f, 2.0f);
    Material red("Bend");
    red.SetColor(Color{1, 0, 0, 1});
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    auto centre = [&] {
        const size_t i = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
        return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    {
        auto first = CreateGlesDevice({kWidth, kHeight});
        ASSERT_TRUE(first);
        first->Draw(QuadFrame({shared.get()}, red));
        ASSERT_TRUE(first->ReadPixels(rgba, w, h));
        EXPECT_EQ(centre().r, 255);
    }
    // The next device fills its first slot with another mesh; the shared
    // mesh's old handle names that slot, and must not draw the other one's copy.
    auto second = CreateGlesDevice({kWidth, kHeight});
    ASSERT_TRUE(second);
    second->Draw(QuadFrame({other.get()}, red));
    shared->positions = {{-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}};
    Material green("Bend");
    green.SetColor(Color{0, 1, 0, 1});
    second->Draw(QuadFrame({shared.get()}, green));
    ASSERT_TRUE(second->ReadPixels(rgba, w, h));
    EXPECT_EQ(centre().g, 255);
    // The shrunken shape was uploaded afresh: the view's corners stay clear.
    const size_t corner = (static_cast<size_t>(h / 2) * w + w / 4) * 4;
    EXPECT_EQ(rgba[corner + 1], 0);
}

// Two copies of one quad in one batch, 20 ahead: the bend of each is its own.
TEST_F(GlesDeviceTest, EachInstanceBendsByItsOwnSwerveAndTheSquareOfItsDistance) {
    auto quad = Mesh::Quad(2.0f, 2.0f);
    Material straight("Bend"), bent("Bend");
    straight.SetColor(Color{1, 0, 0, 1});
    bent.SetColor(Color{0, 1, 0, 1});
    bent.SetFloat("_SwerveY", 2.0f);  // 2 x 20² x 0.002 = 1.6 up at 20 ahead
    RenderFrame frame = QuadFrame({quad.get(), quad.get()}, straight);
    frame.opaque[0].model = glm::translate(glm::mat4(1.0f), {-1.5f, 0.0f, 20.0f});
    frame.opaque[1].model = glm::translate(glm::mat4(1.0f), {1.5f, 0.0f, 20.0f});
    frame.opaque[1].material = &bent;
    frame.opaque[1].batchKey = frame.opaque[0].batchKey;
    auto device = CreateGlesDevice({kWidth, kHeight});
    ASSERT_TRUE(device);
    device->Draw(frame);
    EXPECT_EQ(device->lastFrameStats().drawCalls, 1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadPixels(rgba, w, h));
    // Where a point (x, y) 20 ahead lands on screen.
    auto pixel = [&](float x, float y) {
        const float f = 1.0f / std::tan(glm::radians(30.0f)) / 20.0f;
        const int px = static_cast<int>((0.5f + 0.5f * x * f / 0.5625f) * static_cast<float>(w));
        const int py = static_cast<int>((0.5f - 0.5f * y * f) * static_cast<float>(h));
        const size_t i = (static_cast<size_t>(py) * w + px) * 4;
        return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    EXPECT_EQ(pixel(-1.5f, 0.0f).r, 255);  // the straight one where it stands
    EXPECT_EQ(pixel(1.5f, -0.8f).g, 0);    // the bent one left its lower part...
    EXPECT_EQ(pixel(1.5f, 2.2f).g, 255);   // ...and rose by 1.6
}

TEST_F(GlesDeviceTest, TexturesShowTheirTopRowAtTheTopOfAQuad) {
    auto quad = Mesh::Quad(2.0f, 2.0f);
    auto texture = std::make_shared<Texture>();
    texture->width = 1;
    texture->height = 2;
    texture->pixels = {255, 0, 0, 255, 0, 255, 0, 255};  // red above green
    Material material("Bend");
    material.SetMainTexture(texture);
    material.SetFloat("_Filter", 0);
    auto device = CreateGlesDevice({kWidth, kHeight});
    ASSERT_TRUE(device);
    device->Draw(QuadFrame({quad.get()}, material));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadPixels(rgba, w, h));
    auto at = [&](int y) {
        return Rgb{rgba[(static_cast<size_t>(y) * w + w / 2) * 4],
                   rgba[(static_cast<size_t>(y) * w + w / 2) * 4 + 1], 0};
    };
    // The quad spans about 0.35 of the view's height each side of the middle.
    const Rgb top = at(h / 2 - h / 8), bottom = at(h / 2 + h / 8);
    EXPECT_EQ(top.r, 255);
    EXPECT_EQ(top.g, 0);
    EXPECT_EQ(bottom.r, 0);
    EXPECT_EQ(bottom.g, 255);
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

namespace {

TEST(GlesDeviceSetupTest, WithoutACurrentContextThereIsNoDeviceAndOneLogLine) {
    LogCapture log;
    EXPECT_EQ(CreateGlesDevice({64, 64}), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "OpenGL ES 3 is needed"));
}

}  // namespace
