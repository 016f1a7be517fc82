// The device's looks under Mesa's software driver: the glow of bright
// parts, multisampled edges and their fallback, the edge filter, particle streaks, a sky
// that shows above fogged ground, and a frame of UI alone. Small hand-built frames, read back pixel
// by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/gles/gles_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"
#include "gl_context.h"

using namespace engine;

namespace {

constexpr int kSize = 128;

class GlesLookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = std::make_unique<glestest::GlContext>(kSize, kSize);
        if (!context_->ok()) GTEST_SKIP() << context_->reason();
    }

    // A camera at the origin looking along +z with a 60° square view, clearing to black.
    static RenderFrame Frame() {
        RenderFrame frame;
        frame.width = kSize;
        frame.height = kSize;
        CameraView view;
        view.projection = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.3f, 200.0f);
        view.clearFlags = CameraClearFlags::SolidColor;
        view.backgroundColor = Color::Black();
        frame.views.push_back(view);
        return frame;
    }

    static void AddQuad(RenderFrame& frame, const Mesh& mesh, const Material& material,
                        const glm::mat4& model) {
        DrawItem item;
        item.mesh = &mesh;
        item.material = &material;
        item.model = model;
        item.depth = model[3].z;
        item.batchKey = frame.opaque.size();
        frame.opaque.push_back(item);
        frame.views[0].opaqueCount = static_cast<uint32_t>(frame.opaque.size());
    }

    struct Picture {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        // Channel c of the pixel at (x, y), rows from the top.
        int At(int x, int y, int c) const {
            return rgba[(static_cast<size_t>(y) * width + x) * 4 + c];
        }
        int Peak(int x, int y) const { return std::max({At(x, y, 0), At(x, y, 1), At(x, y, 2)}); }
    };

    static Picture Draw(RenderDevice& device, const RenderFrame& frame) {
        device.Draw(frame);
        Picture p;
        EXPECT_TRUE(device.ReadPixels(p.rgba, p.width, p.height));
        return p;
    }

    // `samples` above 1 multisamples; 1 draws edges as they fall.
    static std::unique_ptr<RenderDevice> Device(int samples, bool glow) {
        GlesOptions options;
        options.antiAliasing = samples > 1 ? AntiAliasing::Multisampling : AntiAliasing::Off;
        options.samples = samples;
        options.glow = glow;
        return CreateGlesDevice({kSize, kSize}, std::move(options));
    }

    // A triangle 5 ahead whose slanted edge crosses the view.
    static std::shared_ptr<Mesh> SlantedTriangle() {
        auto triangle = std::make_shared<Mesh>();
        triangle->positions = {{-3.0f, -3.0f, 0.0f}, {-3.0f, 3.0f, 0.0f}, {3.0f, 2.0f, 0.0f}};
        triangle->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        triangle->uvs = {{0, 0}, {0, 1}, {1, 1}};
        triangle->indices = {0, 1, 2};
        return triangle;
    }

    std::unique_ptr<glestest::GlContext> context_;
};

TEST_F(GlesLookTest, BrightPartsGlowIntoTheirSurroundingsAndDimOnesDoNot) {
    // Two small squares, 10 ahead: a white one on the left, a dim grey one on the right.
    auto quad = Mesh::Quad(1.0f, 1.0f);
    Material bright("Bend"), dim("Bend");
    bright.SetColor(Color::White());
    bright.SetColor("_EmissionColor", Color::White());
    dim.SetColor(Color{0.4f, 0.4f, 0.4f, 1.0f});
    RenderFrame frame = Frame();
    AddQuad(frame, *quad, bright, glm::translate(glm::mat4(1.0f), {-2.5f, 0.0f, 10.0f}));
    AddQuad(frame, *quad, dim, glm::translate(glm::mat4(1.0f), {2.5f, 0.0f, 10.0f}));
    // A square spans 1 / (2 x 10 x tan 30°) of the view: about 11 pixels; its
    // centre sits 2.5 / 5.77 of the half-view off the middle.
    const int centreY = kSize / 2, brightX = 36, dimX = kSize - 36, reach = 10;

    struct Case {
        const char* what;
        bool glow;
        float strength;
        bool spreads;
    };
    for (const Case& c : {Case{"glow on", true, 1.0f, true}, Case{"strength 0", true, 0.0f, false},
                          Case{"glow switched off", false, 1.0f, false}}) {
        SCOPED_TRACE(c.what);
        auto device = Device(1, c.glow);
        ASSERT_TRUE(device);
        frame.look.glowStrength = c.strength;
        const Picture p = Draw(*device, frame);
        EXPECT_EQ(p.Peak(brightX, centreY), 255) << "the bright square itself";
        EXPECT_NEAR(p.Peak(dimX, centreY), 102, 3) << "the dim square keeps its shade";
        if (c.spreads) {
            EXPECT_GT(p.Peak(brightX, centreY - reach), 5) << "light above the bright square";
            EXPECT_GT(p.Peak(brightX + reach, centreY), 5) << "and beside it";
        } else {
            EXPECT_EQ(p.Peak(brightX, centreY - reach), 0);
        }
        EXPECT_EQ(p.Peak(dimX, centreY - reach), 0) << "nothing around the dim square";
        EXPECT_EQ(p.Peak(kSize / 2, 4), 0) << "the black far from both stays black";
    }
}

// A triangle whose slanted edge crosses the view: drawn without
// multisampling its pixels are either lit or not; with it, the edge shades.
TEST_F(GlesLookTest, MultisamplingShadesSlantedEdgesAndFallsBackToWhatTheDriverHas) {
    auto triangle = SlantedTriangle();
    Material white("Bend");
    white.SetColor(Color::White());
    RenderFrame frame = Frame();
    AddQuad(frame, *triangle, white, glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 5.0f}));

    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    struct Case {
        int asked;
        int expected;
    };
    const int four = most >= 4 ? 4 : most >= 2 ? static_cast<int>(most) : 1;
    const int many = most >= 2 ? static_cast<int>(most) : 1;
    for (const Case& c : {Case{1, 1}, Case{4, four}, Case{1024, many}}) {
        SCOPED_TRACE(c.asked);
        for (bool glow : {false, true}) {
            auto device = Device(c.asked, glow);
            ASSERT_TRUE(device) << "a device draws whatever samples the driver has";
            EXPECT_EQ(GlesSamples(*device), c.expected);
            const Picture p = Draw(*device, frame);
            int partial = 0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    partial += p.Peak(x, y) > 10 && p.Peak(x, y) < 245 ? 1 : 0;
            if (c.expected > 1) {
                EXPECT_GT(partial, 40) << "the edge is shaded along its length";
            } else {
                EXPECT_EQ(partial, 0) << "without samples every pixel is in or out";
            }
        }
    }
}

// The edge filter over the single-sampled picture: a stepped edge comes out
// shaded along its length, while everything away from an edge (the lit
// inside, the black outside) keeps its exact value and the picture keeps its
// light, as drawn without it.
TEST_F(GlesLookTest, TheEdgeFilterShadesSteppedEdgesAndLeavesEverythingElseAsDrawn) {
    auto triangle = SlantedTriangle();
    Material grey("Bend");
    // Below the glow's threshold, so with the glow on it adds nothing here.
    grey.SetColor(Color{0.7f, 0.7f, 0.7f, 1.0f});
    RenderFrame frame = Frame();
    frame.look.glowStrength = 1.0f;
    AddQuad(frame, *triangle, grey, glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 5.0f}));
    auto plain = Device(1, false);
    ASSERT_TRUE(plain);
    const Picture stepped = Draw(*plain, frame);
    auto lit = [&stepped](int x, int y) { return stepped.Peak(x, y) > 90; };
    // True where the stepped picture changes between in and out within a pixel.
    auto nearEdge = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
                if (lit(nx, ny) != lit(x, y)) return true;
            }
        return false;
    };

    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow ? "with the glow" : "alone");
        GlesOptions options;
        options.antiAliasing = AntiAliasing::EdgeFilter;
        options.glow = glow;
        auto device = CreateGlesDevice({kSize, kSize}, std::move(options));
        ASSERT_TRUE(device);
        EXPECT_EQ(GlesSamples(*device), 1);
        EXPECT_TRUE(GlesFiltersEdges(*device));
        const Picture p = Draw(*device, frame);
        int shaded = 0, changedAway = 0;
        long light = 0, steppedLight = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const int peak = p.Peak(x, y), was = stepped.Peak(x, y);
                light += peak;
                steppedLight += was;
                if (peak > 10 && peak < 168 && nearEdge(x, y)) ++shaded;
                if (!nearEdge(x, y) && peak != was) ++changedAway;
            }
        EXPECT_GT(shaded, 40) << "the edge is shaded along its length";
        EXPECT_EQ(changedAway, 0) << "pixels away from every edge are as drawn";
        EXPECT_NEAR(static_cast<double>(light), static_cast<double>(steppedLight),
                    0.02 * static_cast<double>(steppedLight))
            << "blending across the edge moves light, it does not add or take it";
    }
}

// One particle 10 ahead, moving sideways or upwards, drawn with a "_Stretch":
// its streak lies along its motion; without a stretch it is a square.
TEST_F(GlesLookTest, StreaksStretchAlongTheirMotionAndFadeWhenSlow) {
    auto white = std::make_shared<Texture>();
    white->width = white->height = 1;
    white->pixels = {255, 255, 255, 255};
    Material streak("Particle");
    streak.SetMainTexture(white);
    streak.SetFloat("_Stretch", 0.1f);
    Material square("Particle");
    square.SetMainTexture(white);
    struct Case {
        const char* what;
        const Material* material;
        Vec3 velocity;
        bool wide, tall;
        bool faint;
    };
    const Case cases[] = {
        {"sideways", &streak, {40.0f, 0.0f, 0.0f}, true, false, false},
        {"upwards", &streak, {0.0f, 40.0f, 0.0f}, false, true, false},
        {"no stretch", &square, {40.0f, 0.0f, 0.0f}, false, false, false},
        {"slow", &streak, {3.0f, 0.0f, 0.0f}, false, false, true},
    };
    auto device = Device(1, false);
    ASSERT_TRUE(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderFrame frame = Frame();
        DrawItem item;
        item.kind = DrawKind::Particles;
        item.material = c.material;
        item.count = 1;
        item.depth = 10.0f;
        frame.transparent.push_back(item);
        frame.views[0].transparentCount = 1;
        frame.particles.push_back({{0.0f, 0.0f, 10.0f}, 0.5f, Color::White(), c.velocity});
        const Picture p = Draw(*device, frame);
        int width = 0, height = 0, peak = 0;
        for (int i = 0; i < kSize; ++i) {
            width += p.Peak(i, kSize / 2) > 8 ? 1 : 0;
            height += p.Peak(kSize / 2, i) > 8 ? 1 : 0;
            peak = std::max(peak, p.Peak(i, kSize / 2));
        }
        // The square is 0.5 across: about 5.5 pixels at 10 ahead; a fast streak 4 more at 40.
        EXPECT_EQ(width > 20, c.wide) << width;
        EXPECT_EQ(height > 20, c.tall) << height;
        EXPECT_EQ(peak < 200, c.faint) << peak;
    }
}

// Fogged ground far ahead, a tall tower on it and a textured sky whose upper
// rows (stars, clouds) are red, with a green row just above its horizon (a
// low sun) over a blue lower half: the sky above the skyline shows its red,
// the low sun shows a few degrees up in its own colour, unveiled by the
// fog, and the tower's top keeps its own colour where its foot melts into
// the fog.
TEST_F(GlesLookTest, TheSkyAndTallShapesShowAboveFoggedGround) {
    auto sky = std::make_shared<Texture>();
    sky->width = 1;
    sky->height = 8;
    for (int row = 0; row < sky->height; ++row) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(row < 3 ? 255 : 0),
                                static_cast<uint8_t>(row == 3 ? 255 : 0),
                                static_cast<uint8_t>(row > 3 ? 255 : 0)};
        sky->pixels.insert(sky->pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
    Material skyMaterial("Skybox");
    skyMaterial.SetMainTexture(sky);
    skyMaterial.SetFloat("_Filter", 0);
    auto tower = Mesh::Quad(4.0f, 50.0f);
    Material green("Bend");
    green.SetColor(Color{0.0f, 1.0f, 0.0f, 1.0f});
    RenderFrame frame = Frame();
    frame.views[0].clearFlags = CameraClearFlags::Skybox;
    frame.look.skybox = &skyMaterial;
    frame.look.fog = true;
    frame.look.fogMode = FogMode::Linear;
    frame.look.fogColor = Color{0.5f, 0.5f, 0.5f, 1.0f};
    frame.look.fogStart = 0.0f;
    frame.look.fogEnd = 50.0f;
    frame.look.fogHeightFalloff = 0.1f;
    // 100 ahead (past the fog's end), from eye height to 50 above it.
    AddQuad(frame, *tower, green, glm::translate(glm::mat4(1.0f), {0.0f, 25.0f, 100.0f}));
    auto device = Device(1, false);
    ASSERT_TRUE(device);
    const Picture p = Draw(*device, frame);
    const int mid = kSize / 2;
    // 20° up, beside the tower: the sky's upper rows, not the fog or the sky's lower half.
    const int up20 = mid - static_cast<int>(mid * std::tan(glm::radians(20.0f)) /
                                            std::tan(glm::radians(30.0f)));
    EXPECT_GT(p.At(8, up20, 0), 200) << "red sky above the skyline";
    EXPECT_LT(p.At(8, up20, 2), 60);
    const int up6 = mid - static_cast<int>(mid * std::tan(glm::radians(6.0f)) /
                                           std::tan(glm::radians(30.0f)));
    EXPECT_GT(p.At(8, up6, 1), 200) << "the low sun, 6° up, in its own colour";
    EXPECT_LT(p.At(8, up6, 0), 60);
    EXPECT_NEAR(p.At(8, mid + 1, 0), 128, 20) << "the horizon hazes into the fog";
    EXPECT_NEAR(p.At(8, mid + 1, 2), 128, 20);
    // The tower's foot at eye height is wholly fogged; near its top, 45 above, the fog has thinned.
    EXPECT_NEAR(p.At(mid, mid - 2, 1), 128, 12) << "its foot is fog";
    const int top = mid - static_cast<int>(mid * 0.45f / std::tan(glm::radians(30.0f)));
    EXPECT_GT(p.At(mid, top, 1), 200) << "its top is green";
    EXPECT_LT(p.At(mid, top, 0), 40);
}

// A menu over no world: with every look on, a frame without a camera is its
// UI on black, and pays for no world targets, resolve or glow.
TEST_F(GlesLookTest, AFrameWithoutACameraIsItsUiOnBlack) {
    auto device = Device(4, true);
    ASSERT_TRUE(device);
    RenderFrame frame;
    frame.width = kSize;
    frame.height = kSize;
    frame.look.glowStrength = 1.0f;
    UiImage panel;
    const float half = kSize / 2.0f;
    panel.corners[0] = {0.0f, 0.0f};
    panel.corners[1] = {0.0f, static_cast<float>(kSize)};
    panel.corners[2] = {half, static_cast<float>(kSize)};
    panel.corners[3] = {half, 0.0f};
    panel.color = Color::Red();
    frame.ui.images.push_back(panel);
    frame.ui.items.push_back({UiItemKind::Image, 0, std::nullopt});
    const Picture p = Draw(*device, frame);
    EXPECT_GT(p.At(kSize / 4, kSize / 2, 0), 240);
    EXPECT_LT(p.At(kSize / 4, kSize / 2, 1), 15);
    EXPECT_LT(p.Peak(kSize * 3 / 4, kSize / 2), 10) << "the rest is black";
    EXPECT_EQ(device->lastFrameStats().drawCalls, 1) << "the panel and nothing else";
    EXPECT_EQ(device->lastFrameStats().screenPasses, 0) << "no resolve and no glow";
}

}  // namespace
