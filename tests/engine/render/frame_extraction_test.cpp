// Frame extraction: what each camera sees, in the order a device draws it,
// with no scene object in the frame.

#include "engine/render/frame_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// Builds a scene with one camera looking along +z from the origin, so the z handed to Put is also
// the depth expected in the draw items. The scene owns the objects and components, and the fixture
// keeps plain pointers to them.
class FrameExtractionTest : public ::testing::Test {
  protected:
    FrameExtractionTest() : engine_(rendertest::FixedStep()) {
        GameObject* eye = engine_.scene().CreateObject("Eye");
        eye->SetTag(std::string(Camera::kMainCameraTag));
        camera_ = eye->AddComponent<Camera>();
        cube_ = Mesh::Cube();
        opaque_ = std::make_shared<Material>("Bend");
        glass_ = std::make_shared<Material>("Bend");
        // Both materials use the same shader; the alpha of 0.5 alone moves this one to the
        // transparent list.
        glass_->SetColor(Color{1, 1, 1, 0.5f});
    }

    // Returns the renderer so that a test can change one property in the same statement. Every
    // object shares cube_, which leaves material and position as the only differences between
    // them.
    MeshRenderer* Put(const std::string& name, float z, std::shared_ptr<Material> material) {
        GameObject* object = engine_.scene().CreateObject(name);
        object->transform().SetPosition({0, 0, z});
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = cube_;
        renderer->SetMaterial(std::move(material));
        return renderer;
    }

    // Fills the same frame_ on every call, so a second Extract overwrites what an earlier returned
    // reference shows.
    RenderFrame& Extract() {
        ExtractFrame(engine_.scene(), engine_.renderSettings(), {540, 960}, frame_);
        return frame_;
    }

    // The lists in a frame are shared by all its views, and a view owns only the run from first up
    // to first + count. With first 2 and count 2 this reads items 2 and 3.
    static std::vector<float> Depths(const std::vector<DrawItem>& items, uint32_t first,
                                     uint32_t count) {
        std::vector<float> out;
        for (uint32_t i = first; i < first + count; ++i) out.push_back(items[i].depth);
        return out;
    }

    Engine engine_;
    Camera* camera_ = nullptr;
    std::shared_ptr<Mesh> cube_;
    std::shared_ptr<Material> opaque_, glass_;
    RenderFrame frame_;
};

TEST_F(FrameExtractionTest, OpaqueRunsFrontToBackTransparentBackToFrontAndHiddenOnesAreLeftOut) {
    Put("Far", 30, opaque_);
    Put("Near", 10, opaque_);
    Put("Middle", 20, opaque_);
    Put("GlassNear", 5, glass_);
    Put("GlassFar", 40, glass_);
    // A higher sorting order draws later even when it is farther away.
    Put("Overlay", 60, glass_)->sortingOrder = 1;
    Put("Hidden", 15, opaque_)->gameObject()->SetActive(false);
    Put("Off", 16, opaque_)->SetEnabled(false);
    // No Step runs between Destroy and Extract, so an object marked for destruction has to leave
    // the frame at once, not at the end of a later step.
    Destroy(Put("Going", 17, opaque_)->gameObject());

    const RenderFrame& frame = Extract();
    ASSERT_EQ(frame.views.size(), 1u);
    const CameraView& view = frame.views[0];
    EXPECT_EQ(Depths(frame.opaque, view.opaqueFirst, view.opaqueCount),
              (std::vector<float>{10, 20, 30}));
    // Sorting order is compared before depth: the two items of order 0 go from far to near, 40
    // then 5, and the item of order 1 follows although it is the farthest.
    EXPECT_EQ(Depths(frame.transparent, view.transparentFirst, view.transparentCount),
              (std::vector<float>{40, 5, 60}));
    EXPECT_EQ(frame.width, 540);
    EXPECT_EQ(frame.opaque[0].mesh, cube_.get());
}

TEST_F(FrameExtractionTest, WhatLiesWhollyBehindTheNearPlaneOrPastTheFarOneIsNotDrawn) {
    // The cube reaches half a unit each way, so the one at 100.4 spans 99.9 to 100.9 and crosses
    // this plane, while the one at 102 starts at 101.5 and is dropped. At the other end, the one
    // at 0.5 still reaches 1.0, in front of the camera.
    camera_->farClipPlane = 100.0f;
    Put("behind", -5.0f, opaque_);
    Put("straddles near", 0.5f, opaque_);
    Put("ahead", 50.0f, opaque_);
    Put("straddles far", 100.4f, opaque_);
    Put("past far", 102.0f, opaque_);
    // Scaled by 20 the cube reaches 10 units each way, from -15 to 5, so part of it is in view.
    // Its depth is still measured at the centre, which is why a negative depth is expected below.
    MeshRenderer* big = Put("big behind", -5.0f, glass_);
    big->transform().SetLocalScale(Vec3(20.0f));  // reaches past the camera
    Put("glass behind", -5.0f, glass_);
    RenderFrame& frame = Extract();
    ASSERT_EQ(frame.views.size(), 1u);
    const CameraView& view = frame.views[0];
    EXPECT_EQ(Depths(frame.opaque, view.opaqueFirst, view.opaqueCount),
              (std::vector<float>{0.5f, 50.0f, 100.4f}));
    EXPECT_EQ(Depths(frame.transparent, view.transparentFirst, view.transparentCount),
              (std::vector<float>{-5.0f}))
        << "a large object behind the camera that reaches in front of it stays";
}

TEST_F(FrameExtractionTest, CamerasDrawInDepthOrderEachWithItsOwnSortedCopy) {
    Put("A", 10, opaque_);
    Put("B", 20, opaque_);
    GameObject* back = engine_.scene().CreateObject("Back");
    back->transform().SetPosition({0, 0, 30});
    // Seen from z = 30 looking back, B at 20 has depth 10 and A at 10 has depth 20, the reverse of
    // the main camera's order.
    back->transform().SetEulerAngles({0, 180, 0});  // looks along -z, at B first
    Camera* second = back->AddComponent<Camera>();
    second->depth = -1;  // draws before the main camera
    second->clearFlags = CameraClearFlags::SolidColor;

    const RenderFrame& frame = Extract();
    ASSERT_EQ(frame.views.size(), 2u);
    EXPECT_EQ(frame.views[0].clearFlags, CameraClearFlags::SolidColor);
    const CameraView& main = frame.views[1];
    const CameraView& turned = frame.views[0];
    EXPECT_EQ(Depths(frame.opaque, turned.opaqueFirst, turned.opaqueCount),
              (std::vector<float>{10, 20}));
    EXPECT_EQ(Depths(frame.opaque, main.opaqueFirst, main.opaqueCount),
              (std::vector<float>{10, 20}));
    // Both views list the depths 10 and 20, so depth can't show which object comes first. The
    // translation in the model matrix can: B leads in the turned view and A in the main one.
    EXPECT_NEAR(frame.opaque[turned.opaqueFirst].model[3].z, 20.0f, 1e-4f);
    EXPECT_NEAR(frame.opaque[main.opaqueFirst].model[3].z, 10.0f, 1e-4f);
}

TEST_F(FrameExtractionTest, CopiesOfOneTemplateShareABatchKeyUntilTheirLookDiffers) {
    MeshRenderer* original = Put("Note", 10, opaque_);
    GameObject* copy = engine_.scene().Instantiate(*original->gameObject());
    auto* copied = copy->GetComponent<MeshRenderer>();
    // Own materials with their own bend still batch: the bend is per-instance data.
    original->material()->SetFloat("_SwerveX", 0.1f);
    copied->material()->SetFloat("_SwerveX", 0.2f);
    // The two materials are separate objects by now, so equal keys further down mean that the key
    // does not depend on the material's address.
    EXPECT_NE(original->currentMaterial(), copied->currentMaterial());

    auto texture = std::make_shared<Texture>();
    MeshRenderer* skinned = Put("Skinned", 12, opaque_);
    skinned->material()->SetMainTexture(texture);
    MeshRenderer* otherShader = Put("Car", 14, std::make_shared<Material>("Car"));

    const RenderFrame& frame = Extract();
    ASSERT_EQ(frame.opaque.size(), 4u);
    // Builds the key from the renderer's current material and mesh, the inputs extraction should
    // also have used, so it can be compared with the key stored in a draw item.
    auto key = [&](const MeshRenderer* r) {
        return BatchKey(r->currentMaterial().get(), r->mesh.get(), nullptr);
    };
    EXPECT_EQ(key(original), key(copied));
    EXPECT_NE(key(original), key(skinned));
    EXPECT_NE(key(original), key(otherShader));
    // The original and its copy have equal keys, so the check holds whichever of them is sorted
    // first.
    EXPECT_EQ(frame.opaque[0].batchKey, key(original));
}

TEST_F(FrameExtractionTest, ParticlesAndTrailsBecomeWorldSpaceRunsInTheTransparentList) {
    GameObject* emitter = engine_.scene().CreateObject("Emitter");
    emitter->transform().SetPosition({1, 2, 50});
    auto* particles = emitter->AddComponent<ParticleSystem>();
    // With no steady rate and no speed, the single burst at time 0 is the only source, which gives
    // exactly three particles that stay where they were emitted.
    particles->rateOverTime = 0;
    particles->startSpeed = 0;
    particles->bursts = {{0.0f, 3}};
    particles->renderer.SetMaterial(std::make_shared<Material>("Particle"));

    GameObject* runner = engine_.scene().CreateObject("Runner");
    auto* trail = runner->AddComponent<TrailRenderer>();
    trail->SetMaterial(std::make_shared<Material>("Trail"));
    // The runner moves before each Step because the trail samples its position during the step.
    // Three positions a unit apart leave three points, and the first of these steps also lets the
    // burst fire.
    for (float z : {20.0f, 21.0f, 22.0f}) {
        runner->transform().SetPosition({0, 0, z});
        engine_.Step();
    }
    const RenderFrame& frame = Extract();
    ASSERT_EQ(frame.transparent.size(), 2u);
    // The emitter at z = 50 lies beyond the runner, so back-to-front order puts the particles
    // before the trail.
    const DrawItem& far = frame.transparent[0];
    const DrawItem& near = frame.transparent[1];
    EXPECT_EQ(far.kind, DrawKind::Particles);
    ASSERT_EQ(far.count, 3u);
    // Local-space particles sit at the emitter in the world.
    EXPECT_NEAR(frame.particles[far.first].position.z, 50.0f, 1e-4f);
    EXPECT_NEAR(frame.particles[far.first].position.x, 1.0f, 1e-4f);
    EXPECT_EQ(near.kind, DrawKind::Trail);
    ASSERT_EQ(near.count, 3u);
    // The item's first and count index a separate point array for ribbons, just as the particle
    // item indexes its own. Points run from oldest to newest, so the third is where the runner
    // ended.
    EXPECT_NEAR(frame.ribbonPoints[near.first + 2].position.z, 22.0f, 1e-4f);
}

TEST_F(FrameExtractionTest, ASteadyFrameReusesTheFramesStorage) {
    // The first cube is centred on the camera but reaches z = 0.5, past the near plane, so all 50
    // are drawn.
    for (int i = 0; i < 50; ++i) Put("Row" + std::to_string(i), static_cast<float>(i), opaque_);
    Extract();
    // The first Extract may allocate while the list grows. The second has the same number of
    // items, so it must refill that memory in place; an unchanged address and capacity show that
    // it did.
    const DrawItem* before = frame_.opaque.data();
    const size_t capacity = frame_.opaque.capacity();
    Extract();
    EXPECT_EQ(frame_.opaque.data(), before);
    EXPECT_EQ(frame_.opaque.capacity(), capacity);
    EXPECT_EQ(frame_.opaque.size(), 50u);
}

// The shader, an alpha below one or the flag is each enough alone. The two Bend rows differ only
// in alpha, and the Car row has full alpha, so there only the flag can decide.
TEST(TransparencyTest, ShaderColourAlphaOrFlagMakeAMaterialBlend) {
    struct Case {
        const char* shader;
        float alpha;
        float flag;
        bool transparent;
    };
    const Case cases[] = {
        {"Bend", 1.0f, 0.0f, false}, {"Particle", 1.0f, 0.0f, true}, {"Trail", 1.0f, 0.0f, true},
        {"UI", 1.0f, 0.0f, true},    {"Bend", 0.5f, 0.0f, true},     {"Car", 1.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        Material material(c.shader);
        material.SetColor(Color{1, 1, 1, c.alpha});
        // Set in every case, so a flag that is present but 0 has to count as off.
        material.SetFloat("_Transparent", c.flag);
        EXPECT_EQ(IsTransparent(material), c.transparent) << c.shader << " " << c.alpha;
    }
}

}  // namespace
