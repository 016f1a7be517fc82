/*
 * Checks material parameters and the way renderers share or copy materials. Parameters are set by
 * name and are also resolved into a MaterialSurface, which must stay in step with them. A renderer
 * points at a shared material until material() is called, which gives it a copy of its own;
 * sharedMaterial() still returns the original. Because asking for the own material creates it, the
 * tests check hasOwnMaterial() or currentMaterial() before calling material().
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "render_fixture.h"

using namespace engine;
using rendertest::FixedStep;

namespace {

// Each call builds a separate material with known starting values, 0 for the swerve and white for
// the rim, so a test can tell whether a shared one was altered.
std::shared_ptr<Material> RoadMaterial() {
    auto material = std::make_shared<Material>("Road");
    material->SetFloat("_SwerveX", 0.0f);
    material->SetColor("_RimColor", Color::White());
    material->SetMainTexture(std::make_shared<Texture>(Texture{"road0", 1, 1, {9, 9, 9, 255}}));
    return material;
}

}  // namespace

TEST(RenderMaterial, ParametersReadBackAndMissingOnesGiveTheFallback) {
    Material material("Road");
    auto texture = std::make_shared<Texture>();
    material.SetFloat("_SwerveX", 0.25f);
    material.SetFloat("_SwerveX", 0.5f);
    material.SetColor(Color::Red());
    material.SetTexture("_MainTex", texture);
    material.SetTexture("_Mask", nullptr);

    EXPECT_FLOAT_EQ(material.GetFloat("_SwerveX", 9.0f), 0.5f) << "a second set replaces the first";
    // The fallback of 9 is a value never set here, so it can only come from the missing-parameter
    // path.
    EXPECT_FLOAT_EQ(material.GetFloat("_SwerveY", 9.0f), 9.0f);
    EXPECT_FALSE(material.HasFloat("_SwerveY"));
    EXPECT_EQ(material.GetColor("_Color"), Color::Red()) << "color() is \"_Color\"";
    EXPECT_EQ(material.GetColor("_RimColor", Color::Clear()), Color::Clear());
    EXPECT_EQ(material.mainTexture(), texture) << "mainTexture() is \"_MainTex\"";
    EXPECT_TRUE(material.HasTexture("_Mask")) << "a null texture still sets the parameter";
    EXPECT_EQ(material.GetTexture("_Mask"), nullptr);
    EXPECT_FALSE(material.HasColor("_RimColor"));
    // Two sets of one name leave one entry, and reading "_SwerveY" with a fallback must not add
    // another.
    EXPECT_EQ(material.floats().size(), 1u);
}

// What a device reads per item comes from the resolved slots; they must follow
// every way a parameter is set: from a template, by a later set, and into copies.
TEST(RenderMaterial, ResolvedSurfaceFollowsTheNamedParametersAsTheyAreSet) {
    const Json json = Json::parse(R"({"shader": "Any", "floats": {"_SwerveX": 0.5, "_Lit": 1,
        "_Additive": 1, "_Filter": 0, "_Wrap": 1, "_Stretch": 0.05, "_RimPower": 3},
        "colors": {"_Color": "#FF0000", "_RimColor": "#00FF00", "_PulseColor": "#0000FF"}})");
    auto loaded = Material::FromJson(json, nullptr, "test");
    ASSERT_TRUE(loaded);
    const MaterialSurface& s = loaded->surface();
    EXPECT_FLOAT_EQ(s.bend.x, 0.5f);
    // "_SwerveY" is not in the JSON, so its half of the bend stays at zero.
    EXPECT_FLOAT_EQ(s.bend.y, 0.0f);
    EXPECT_TRUE(s.lit && s.additive && s.hasRim && s.hasPulse);
    // No emission colour was given. The rim and pulse flags above are on because their colours
    // were.
    EXPECT_FALSE(s.hasEmission);
    EXPECT_EQ(s.filter, 0);
    EXPECT_EQ(s.wrap, 1);
    EXPECT_FLOAT_EQ(s.stretch, 0.05f);
    EXPECT_FLOAT_EQ(s.rimPower, 3.0f);
    EXPECT_EQ(s.color, Color::Red());
    EXPECT_TRUE(s.effects());

    // Copied before the changes below, so it must go on showing the state as loaded.
    Material copy = *loaded;
    loaded->SetFloat("_SwerveY", -0.25f);
    // Setting the parameter to 0 switches the flag off, so being present is not enough for it.
    loaded->SetFloat("_Lit", 0.0f);
    loaded->SetColor("_EmissionColor", Color::White());
    auto texture = std::make_shared<Texture>();
    loaded->SetMainTexture(texture);
    EXPECT_FLOAT_EQ(loaded->surface().bend.y, -0.25f);
    EXPECT_FALSE(loaded->surface().lit);
    EXPECT_TRUE(loaded->surface().hasEmission);
    // The slot compares with a plain pointer, while mainTexture() on the material hands out a
    // shared_ptr.
    EXPECT_EQ(loaded->surface().mainTexture, texture.get());
    EXPECT_FLOAT_EQ(copy.surface().bend.y, 0.0f) << "a copy keeps its own slots";
    EXPECT_TRUE(copy.surface().lit);
    EXPECT_EQ(copy.surface().mainTexture, nullptr);
    EXPECT_FALSE(Material().surface().effects()) << "a plain material draws texture x colour";
}

TEST(RenderMaterial, OwnMaterialsAreIndependentAndTheSharedOneIsUntouched) {
    Engine engine(FixedStep());
    auto shared = RoadMaterial();
    auto* left = engine.scene().CreateObject("Left")->AddComponent<MeshRenderer>();
    auto* right = engine.scene().CreateObject("Right")->AddComponent<MeshRenderer>();
    left->SetMaterial(shared);
    right->SetMaterial(shared);

    // The first call copies the shared material for this renderer alone; later calls return that
    // same copy.
    std::shared_ptr<Material> own = left->material();
    own->SetFloat("_SwerveX", 3.0f);
    own->SetColor("_RimColor", Color::Red());
    right->material()->SetFloat("_SwerveX", -1.0f);

    EXPECT_EQ(left->material(), own) << "the copy is made once";
    EXPECT_NE(right->material(), own);
    EXPECT_EQ(left->sharedMaterial(), shared);
    EXPECT_EQ(left->currentMaterial(), own);
    // The starting value 0 proves that neither renderer wrote its 3 or -1 through to the shared
    // material; a lost parameter would give 9.
    EXPECT_FLOAT_EQ(shared->GetFloat("_SwerveX", 9.0f), 0.0f);
    EXPECT_EQ(shared->GetColor("_RimColor"), Color::White());
    EXPECT_FLOAT_EQ(right->material()->GetFloat("_SwerveX"), -1.0f);
    EXPECT_EQ(own->shader(), "Road");
    EXPECT_EQ(own->mainTexture(), shared->mainTexture()) << "textures are shared, not copied";

    auto replacement = std::make_shared<Material>("Car");
    left->SetMaterial(replacement);
    // This has to come before the material() call below, which makes a new copy, this time of
    // "Car".
    EXPECT_FALSE(left->hasOwnMaterial()) << "SetMaterial drops the own copy";
    EXPECT_EQ(left->currentMaterial(), replacement);
    EXPECT_EQ(left->material()->shader(), "Car");

    auto* bare = engine.scene().CreateObject("Bare")->AddComponent<MeshRenderer>();
    // Read first, since the material() call on the next line gives this renderer a material.
    EXPECT_EQ(bare->currentMaterial(), nullptr);
    ASSERT_NE(bare->material(), nullptr) << "an own material exists even without a shared one";
    EXPECT_EQ(bare->material()->shader(), "Standard");
}

TEST(RenderMaterial, InstantiatedRenderersGetMaterialsOfTheirOwn) {
    Engine engine(FixedStep());
    auto shared = RoadMaterial();
    GameObject* original = engine.scene().CreateObject("Note");
    auto* body = engine.scene().CreateObject("Body", original)->AddComponent<MeshRenderer>();
    body->SetMaterial(shared);
    body->material()->SetColor("_RimColor", Color::Red());
    // A particle system holds its renderer as a member and not as a component, so instantiating
    // has to give that one a separate material too.
    auto* effect = original->AddComponent<ParticleSystem>();
    effect->renderer.SetMaterial(shared);
    effect->renderer.material()->SetFloat("_Glow", 1.0f);
    auto* plain = engine.scene().CreateObject("Plain", original)->AddComponent<MeshRenderer>();
    plain->SetMaterial(shared);

    // The copied tree covers three cases: a mesh with its own material, an effect with its own,
    // and a mesh that only shares.
    GameObject* copy = engine.scene().Instantiate(*original);
    auto* copyBody = copy->Find("Body")->GetComponent<MeshRenderer>();
    auto* copyEffect = copy->GetComponent<ParticleSystem>();
    auto* copyPlain = copy->Find("Plain")->GetComponent<MeshRenderer>();

    // Asked before any material() call on the copy, which would create an own material and hide a
    // missing one.
    ASSERT_TRUE(copyBody->hasOwnMaterial());
    EXPECT_NE(copyBody->material(), body->material());
    EXPECT_EQ(copyBody->material()->GetColor("_RimColor"), Color::Red()) << "the look is kept";
    // Changing the copy to black must leave the source red, which rules out two renderers holding
    // the same material.
    copyBody->material()->SetColor("_RimColor", Color::Black());
    EXPECT_EQ(body->material()->GetColor("_RimColor"), Color::Red());
    EXPECT_EQ(copyBody->sharedMaterial(), shared);

    EXPECT_NE(copyEffect->renderer.material(), effect->renderer.material());
    EXPECT_FLOAT_EQ(copyEffect->renderer.material()->GetFloat("_Glow"), 1.0f);

    EXPECT_FALSE(copyPlain->hasOwnMaterial()) << "a renderer without its own copy still shares";
    EXPECT_EQ(copyPlain->currentMaterial(), shared);
    // Here the copy gets its own material on first use, so the value 5 must not reach the shared
    // one that `plain` still shows.
    copyPlain->material()->SetFloat("_SwerveX", 5.0f);
    EXPECT_FLOAT_EQ(plain->currentMaterial()->GetFloat("_SwerveX"), 0.0f);
}
