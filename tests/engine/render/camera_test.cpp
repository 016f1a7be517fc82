/*
 * Checks how the main camera is picked, where world points land on the screen, and how the null
 * render device handles frames and screen sizes. The projection tests send chosen points through
 * Project(), which combines the camera's view and projection matrices, and compare the normalised
 * coordinates with values worked out by hand. Each test steps or builds its own Engine, so scenes
 * do not affect one another.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/render/null_render_device.h"
#include "render_fixture.h"

using namespace engine;
using rendertest::FixedStep;

namespace {

Camera* AddCamera(Scene& scene, const std::string& name, GameObject* parent = nullptr,
                  std::string tag = "MainCamera") {
    GameObject* object = scene.CreateObject(name, parent);
    object->SetTag(std::move(tag));
    return object->AddComponent<Camera>();
}

// Normalised device coordinates of a world point, and whether it lies in front.
struct Projected {
    Vec3 ndc;
    bool inFront;
};
// Dividing by w gives the screen position, and the sign of w tells front from back. For a point
// behind the camera the division flips the coordinates, so only `inFront` means anything there.
Projected Project(const Camera& camera, Vec3 world, float aspect) {
    glm::vec4 clip =
        camera.projectionMatrix(aspect) * camera.worldToCameraMatrix() * glm::vec4(world, 1);
    return {Vec3(clip) / clip.w, clip.w > 0};
}

}  // namespace

TEST(RenderCamera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Engine engine(FixedStep());
    Scene& scene = engine.scene();
    EXPECT_EQ(Camera::main(scene), nullptr);

    // Created first but with another tag, so it would win if the tag were ignored.
    AddCamera(scene, "Untagged", nullptr, "Untagged");
    GameObject* rig = scene.CreateObject("Rig");
    Camera* hidden = AddCamera(scene, "Hidden", rig);
    Camera* off = AddCamera(scene, "Off");
    Camera* later = AddCamera(scene, "Later");
    EXPECT_EQ(Camera::main(scene), hidden)
        << "hierarchy order: Rig's child comes before later roots";

    // Only the parent is switched off; the camera below it must drop out although its own state is
    // unchanged.
    rig->SetActive(false);
    EXPECT_EQ(Camera::main(scene), off);
    off->SetEnabled(false);
    EXPECT_EQ(Camera::main(scene), later);
    EXPECT_EQ(Camera::main(scene), later);

    // The handle must read as empty once the object is gone, which is checked after a Step has
    // followed Destroy.
    Ref<Camera> handle(later);
    Destroy(later->gameObject());
    engine.Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(Camera::main(scene), nullptr);
}

TEST(RenderCamera, ProjectionLooksAlongForwardWithXToTheRight) {
    Engine engine(FixedStep());
    Camera* camera = AddCamera(engine.scene(), "Camera");
    camera->transform().SetPosition({0, 2, -10});

    Projected ahead = Project(*camera, {0, 2, 0}, 0.5f);
    EXPECT_TRUE(ahead.inFront);
    EXPECT_NEAR(ahead.ndc.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.ndc.y, 0.0f, 1e-5f);
    EXPECT_GT(ahead.ndc.z, -1.0f);
    EXPECT_LT(ahead.ndc.z, 1.0f);
    EXPECT_GT(Project(*camera, {1, 2, 0}, 0.5f).ndc.x, 0.0f) << "+x is to the right";
    EXPECT_GT(Project(*camera, {0, 3, 0}, 0.5f).ndc.y, 0.0f) << "+y is up";
    EXPECT_GT(Project(*camera, {0, 2, 20}, 0.5f).ndc.z, ahead.ndc.z) << "farther is deeper";
    // The camera stands at z = -10 and looks along +z, so z = -20 is ten units behind it.
    EXPECT_FALSE(Project(*camera, {0, 2, -20}, 0.5f).inFront);

    // Turned 90° about y, it looks along +x.
    camera->transform().SetEulerAngles({0, 90, 0});
    // From (0, 2, -10) this point is ten units along +x, straight ahead after the turn.
    Projected turned = Project(*camera, {10, 2, -10}, 0.5f);
    EXPECT_TRUE(turned.inFront);
    EXPECT_NEAR(turned.ndc.x, 0.0f, 1e-5f);

    // A 90° view at the edge of the screen: a point 45° up sits on the top edge.
    camera->transform().SetEulerAngles({0, 0, 0});
    camera->fieldOfView = 90.0f;
    // The point is 10 up and 10 ahead of the camera, and tan 45° = 1, so it lands at y = 1.
    EXPECT_NEAR(Project(*camera, {0, 12, 0}, 0.5f).ndc.y, 1.0f, 1e-4f);
}

TEST(RenderDeviceTest, NullDeviceCountsFramesAndKeepsAValidScreenSize) {
    LogCapture log;
    Engine engine(FixedStep());
    rendertest::StepFrames(engine, 3);
    RenderDevice& backend = engine.renderer();
    EXPECT_EQ(backend.frameCount(), 3u);

    backend.Resize({1080, 1920});
    EXPECT_EQ(backend.screenSize(), (ScreenSize{1080, 1920}));
    EXPECT_FLOAT_EQ(backend.aspect(), 0.5625f);
    // A zero width would make the aspect useless, so the call is refused with a warning and the
    // previous size stays.
    backend.Resize({0, 1920});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "0x1920"));
    EXPECT_EQ(backend.screenSize(), (ScreenSize{1080, 1920}));
}

// A view framed for a 9:16 screen: wider screens see more at the sides with the
// same height, narrower ones more above and below with the same sides.
TEST(RenderCamera, NarrowScreensWidenTheVerticalViewWideOnesTheHorizontal) {
    Engine engine(FixedStep());
    Camera* camera = AddCamera(engine.scene(), "Camera");
    camera->fieldOfView = 60.0f;
    camera->narrowAspect = 9.0f / 16.0f;
    // Half of the 60° view: at distance 10 the top edge lies 10 · tan 30° ≈ 5.77 above the centre.
    const float halfTan = std::tan(glm::radians(30.0f));
    const Vec3 side{halfTan * 9.0f / 16.0f * 10.0f, 0, 10};  // the edge of a 9:16 view
    const Vec3 top{0, halfTan * 10.0f, 10};
    struct Case {
        float aspect;
        float sideX, topY;  // where the two points land, in normalised device coordinates
    };
    // At 16:9 the side point moves inwards to 0.5625 / 1.778 ≈ 0.316 while the top stays at 1. At
    // 0.3, narrower than 9:16, the side stays at 1 and the top point drops to 0.3 / 0.5625 ≈
    // 0.533.
    const Case cases[] = {
        {9.0f / 16.0f, 1.0f, 1.0f},
        {16.0f / 9.0f, (9.0f / 16.0f) / (16.0f / 9.0f), 1.0f},
        {1.0f, 9.0f / 16.0f, 1.0f},
        {0.3f, 1.0f, 0.3f / (9.0f / 16.0f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Project(*camera, side, c.aspect).ndc.x, c.sideX, 1e-4f) << c.aspect;
        EXPECT_NEAR(Project(*camera, top, c.aspect).ndc.y, c.topY, 1e-4f) << c.aspect;
    }
    camera->narrowAspect = 0.0f;
    // The same point and aspect gave about 0.533 above; without widening it is back on the top
    // edge.
    EXPECT_NEAR(Project(*camera, top, 0.3f).ndc.y, 1.0f, 1e-4f) << "0 holds the vertical view";
}
