/*
 * Takes templates from JSON text to live objects and checks each stage: Template::Parse validates
 * the text and gives null for a malformed one, Instantiate builds an independent tree, Load fills
 * component fields through TemplateProps, and Awake comes after that. Probe is the witness,
 * keeping both its loaded fields and a snapshot taken in Awake. The fixture shares a log, a scene
 * and a registry, so problems can be checked by the log lines they leave. The TemplateProps tests
 * at the end read JSON members directly, with no template involved.
 */
#include "engine/scene/template.h"

#include <gtest/gtest.h>

#include "assets/temp_assets.h"
#include "engine/assets/asset_catalog.h"
#include "engine/engine.h"
#include "engine/log/log.h"
#include "engine/render/texture.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"

using assettest::TempAssets;
using engine::ComponentOf;
using engine::ComponentRegistry;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Ref;
using engine::Scene;
using engine::Template;
using engine::TemplateProps;
using engine::Texture;
using engine::Vec3;

namespace {

// Reads its fields from the template and records what it saw when it woke.
class Probe : public ComponentOf<Probe> {
  public:
    float speed = 0.0f;
    std::string label;
    Ref<GameObject> target;
    Ref<Probe> peer;
    std::shared_ptr<Texture> texture;

    int awakeCalls = 0;
    // -1 and "<unset>" tell a probe that never woke from one that woke with a speed of 0 or an
    // unresolved target, which is recorded as "<null>".
    float speedAtAwake = -1.0f;
    std::string targetAtAwake = "<unset>";

    // Runs before Awake. References are resolved here, so the instance's whole tree must already
    // exist. A missing member leaves the fallback: 0 for speed, null for a reference.
    void Load(const TemplateProps& props) override {
        speed = props.Float("speed", 0.0f);
        label = props.String("label");
        target = props.ObjectRef("target");
        peer = props.ComponentRef<Probe>("peer");
        texture = props.AssetRef<engine::Texture>("texture");
    }

  protected:
    void Awake() override {
        ++awakeCalls;
        speedAtAwake = speed;
        targetAtAwake = target ? target->name() : "<null>";
    }
};

// A component whose Load throws, as careless code reading raw JSON would.
class Thrower : public ComponentOf<Thrower> {
  public:
    // at() throws on a missing member, so the exception comes out of Load itself.
    void Load(const TemplateProps& props) override { (void)props.raw().at("absent"); }
};

class TemplateTest : public testing::Test {
  protected:
    TemplateTest() {
        // A type must be registered under the name a template's "type" uses before that template
        // is instantiated.
        registry.Register<Probe>("Probe");
        registry.Register<Thrower>("Thrower");
    }
    // A null result fails the test here without stopping it, so callers assert again before
    // dereferencing.
    std::shared_ptr<const Template> Parse(std::string_view text) {
        auto parsed = Template::Parse(text, "Assets/Test/Piece.json");
        EXPECT_TRUE(parsed) << text;
        return parsed;
    }
    GameObject* Make(const Template& t, GameObject* parent = nullptr) {
        return t.Instantiate(scene, parent, registry, nullptr);
    }

    // Declared first, so it is built before the scene and the registry and destroyed after them.
    LogCapture log;
    Scene scene;
    ComponentRegistry registry;
};

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

}  // namespace

TEST_F(TemplateTest, BuildsTheTreeItDescribes) {
    auto piece = Parse(R"({
        "name": "Note", "tag": "Coin", "layer": 3,
        "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "components": [ { "type": "Probe", "speed": 4.5, "enabled": false } ],
        "children": [
            { "name": "Body", "quaternion": [0, 0, 0.70710678, 0.70710678],
              "children": [ { "name": "Glow", "active": false,
                              "components": [ { "type": "Probe" } ] } ] },
            { "name": "Shadow" }
        ]
    })");
    ASSERT_TRUE(piece);
    GameObject* holder = scene.CreateObject("Holder");
    GameObject* note = Make(*piece, holder);

    ASSERT_EQ(note->parent(), holder);
    EXPECT_EQ(note->tag(), "Coin");
    EXPECT_EQ(note->layer(), 3);
    ExpectNear(note->transform().localPosition(), {1, 2, 3});
    ExpectNear(note->transform().localScale(), {2, 2, 2});
    // Euler angles are in degrees: 90 about y turns forward onto right.
    ExpectNear(note->transform().forward(), engine::kRight);
    ASSERT_EQ(note->childCount(), 2u);
    EXPECT_EQ(note->child(0)->name(), "Body");
    EXPECT_EQ(note->child(1)->name(), "Shadow");
    GameObject* body = note->Find("Body");
    // The array reads x, y, z, w: 0.7071 in both z and w is a quarter turn about z, taking right
    // to up.
    ExpectNear(body->transform().localRotation() * engine::kRight, engine::kUp);

    auto* probe = note->GetComponent<Probe>();
    ASSERT_TRUE(probe);
    EXPECT_FALSE(probe->enabled());
    EXPECT_EQ(probe->awakeCalls, 1) << "Awake runs for a disabled component too";
    EXPECT_FLOAT_EQ(probe->speed, 4.5f);

    GameObject* glow = note->Find("Body/Glow");
    ASSERT_TRUE(glow);
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(glow->GetComponent<Probe>()->awakeCalls, 0) << "inactive objects stay asleep";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(TemplateTest, EachInstanceIsAnIndependentTree) {
    auto piece = Parse(R"({ "name": "Road", "children": [
        { "name": "Lane", "position": [0, 0, 5],
          "components": [ { "type": "Probe", "speed": 1 } ] } ] })");
    ASSERT_TRUE(piece);
    GameObject* a = Make(*piece);
    GameObject* b = Make(*piece);
    ASSERT_NE(a, b);

    GameObject* laneA = a->Find("Lane");
    // Changes the first lane's position, field and name, to show below that neither the second
    // instance nor the template shares them.
    laneA->transform().SetLocalPosition({9, 9, 9});
    laneA->GetComponent<Probe>()->speed = 7.0f;
    laneA->SetName("Changed");

    GameObject* laneB = b->Find("Lane");
    ASSERT_TRUE(laneB);
    ExpectNear(laneB->transform().localPosition(), {0, 0, 5});
    EXPECT_FLOAT_EQ(laneB->GetComponent<Probe>()->speed, 1.0f);

    // A Ref, unlike the raw pointer b, reads null if the second tree went down with the first.
    Ref<GameObject> keptB(b);
    scene.Destroy(a);
    scene.FlushDestroyed();
    EXPECT_TRUE(keptB);
    EXPECT_EQ(piece->root().children.at(0).name, "Lane") << "the template itself is untouched";
}

TEST_F(TemplateTest, FieldsAndReferencesAreSetBeforeAwake) {
    // The probe refers to an object that comes after it in the tree.
    auto piece = Parse(R"({ "name": "View", "children": [
        { "name": "Header", "components": [
            { "type": "Probe", "speed": 2.5, "label": "hi", "target": "Footer/Button" } ] },
        { "name": "Footer", "children": [ { "name": "Button" } ] } ] })");
    ASSERT_TRUE(piece);
    // "Footer/Button" is looked up from the instance root, View, not from Header, and it resolves
    // although Footer is a later entry.
    auto* probe = Make(*piece)->Find("Header")->GetComponent<Probe>();
    EXPECT_EQ(probe->awakeCalls, 1);
    EXPECT_FLOAT_EQ(probe->speedAtAwake, 2.5f);
    EXPECT_EQ(probe->targetAtAwake, "Button");
    EXPECT_EQ(probe->label, "hi");
}

TEST_F(TemplateTest, ReferencesResolveInsideTheSameInstance) {
    auto piece = Parse(R"({ "name": "Car", "components": [ { "type": "Probe" } ],
        "children": [
            { "name": "Wheel", "components": [
                { "type": "Probe", "target": "", "peer": "Body/Light" } ] },
            { "name": "Body", "children": [
                { "name": "Light", "components": [ { "type": "Probe", "target": "Wheel" } ] } ] }
        ] })");
    ASSERT_TRUE(piece);
    // Two instances with the same names stand in one scene, so a lookup that strayed outside its
    // own tree could find the other car's parts.
    GameObject* first = Make(*piece);
    GameObject* second = Make(*piece);
    for (GameObject* car : {first, second}) {
        SCOPED_TRACE(car == first ? "first" : "second");
        auto* wheel = car->Find("Wheel")->GetComponent<Probe>();
        // Wheel points forward to Light and Light points back to Wheel, so loading each component
        // as it is built could not satisfy both.
        auto* light = car->Find("Body/Light")->GetComponent<Probe>();
        EXPECT_EQ(wheel->target.get(), car) << "\"\" is the instance's own root";
        EXPECT_EQ(wheel->peer.get(), light);
        EXPECT_EQ(light->target.get(), car->Find("Wheel"));
    }
}

TEST_F(TemplateTest, UnknownTypesAndFailingLoadsAreSkippedWithALine) {
    auto piece = Parse(R"({ "name": "Root", "children": [ { "name": "Body", "components": [
        { "type": "Mystery" }, { "type": "Thrower" }, { "type": "Probe", "speed": 3 } ] } ] })");
    ASSERT_TRUE(piece);
    GameObject* body = Make(*piece)->Find("Body");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Mystery\" on \"Root/Body\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Root/Body Thrower"));
    // Mystery leaves nothing behind, but Thrower stays on the object even though its Load threw: 2
    // components, not 1 or 3.
    ASSERT_EQ(body->componentCount(), 2u);
    EXPECT_TRUE(body->GetComponent<Thrower>());
    EXPECT_FLOAT_EQ(body->GetComponent<Probe>()->speed, 3.0f) << "the rest still load";
}

TEST_F(TemplateTest, MalformedTemplatesGiveNullAndAWarning) {
    std::string deep = R"({"name": "L"})";
    // Wraps the innermost object kMaxDepth + 1 times, which gives kMaxDepth + 2 levels and so
    // passes the limit.
    for (int i = 0; i <= Template::kMaxDepth; ++i)
        deep = R"({"name": "L", "children": [)" + deep + "]}";
    // Here the object tree is a single level and the 87000 nested arrays sit in a component's own
    // property, so the depth limit must cover the raw JSON as well as the children.
    const std::string deepMember =
        R"({"name": "A", "components": [{"type": "RectTransform", "x": )" +
        std::string(87000, '[') + std::string(87000, ']') + "}]}";
    struct Case {
        std::string text;
        std::string says;
    };
    // Values are checked as well as types: layer 2.5 is not whole, 99999999999 does not fit 32
    // bits, and an all-zero quaternion has no length to normalise. A fault in a child carries its
    // path, such as A/B for child B of A.
    const Case cases[] = {
        {R"({"name": )", "not valid JSON"},
        {"[1, 2]", "the template must be a JSON object"},
        {"{}", "\"name\""},
        {R"({"name": 5})", "\"name\""},
        {R"({"name": "A", "tag": 1})", "\"tag\""},
        {R"({"name": "A", "layer": "2"})", "\"layer\""},
        {R"({"name": "A", "layer": 2.5})", "\"layer\""},
        {R"({"name": "A", "layer": 99999999999})", "\"layer\""},
        {R"({"name": "A", "active": "yes"})", "\"active\""},
        {R"({"name": "A", "position": [1, 2]})", "\"position\" must be an array of 3 numbers"},
        {R"({"name": "A", "scale": ["1", 1, 1]})", "\"scale\""},
        {R"({"name": "A", "rotation": 90})", "\"rotation\""},
        {R"({"name": "A", "quaternion": [0, 0, 0, 0]})", "\"quaternion\""},
        {R"({"name": "A", "rotation": [0, 0, 0], "quaternion": [0, 0, 0, 1]})", "not both"},
        {R"({"name": "A", "components": {"type": "Probe"}})", "\"components\""},
        {R"({"name": "A", "components": ["Probe"]})", "\"components\""},
        {R"({"name": "A", "components": [{"speed": 1}]})", "\"type\""},
        {R"({"name": "A", "components": [{"type": "Probe", "enabled": 1}]})",
         "component \"Probe\": \"enabled\""},
        {R"({"name": "A", "children": {}})", "\"children\""},
        {R"({"name": "A", "children": [3]})", "\"A\": each child must be a JSON object"},
        {R"({"name": "A", "children": [{"name": "B", "scale": "big"}]})", "\"A/B\": \"scale\""},
        {deep, "nested deeper"},
        {deepMember, "nested deeper"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters because deepMember alone is over 174,000 long.
        SCOPED_TRACE(c.text.substr(0, 80));
        // Otherwise a warning from an earlier case could satisfy the checks.
        log.Clear();
        EXPECT_EQ(Template::Parse(c.text, "Assets/Bad.json"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Assets/Bad.json")) << "names the template";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.says));
    }
}

TEST_F(TemplateTest, UnknownObjectMembersAreReportedButHarmless) {
    // The misspelt key is intended: a typo earns a warning, and the position stays at its default
    // instead of failing the template.
    auto piece = Parse(R"({ "name": "A", "postion": [1, 2, 3] })");
    ASSERT_TRUE(piece);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"postion\""));
    ExpectNear(Make(*piece)->transform().localPosition(), {0, 0, 0});
}

TEST_F(TemplateTest, LoadedFromTheCatalogWithSharedTextures) {
    TempAssets files;
    files.WritePng("Img/dot.png", 1, 1, 4, {1, 2, 3, 4});
    files.Write("Pieces/Pair.json", R"({ "name": "Pair", "children": [
        { "name": "Left", "components": [ { "type": "Probe", "texture": "Assets/Img/dot.png" } ] },
        { "name": "Right", "components": [ { "type": "Probe", "texture": "Assets/Img/dot.png" } ] },
        { "name": "Lost", "components": [ { "type": "Probe", "texture": "Assets/Img/none.png" } ] }
    ] })");
    engine::EngineConfig config;
    config.assetsDir = files.root();
    config.fixedStep = 1.0f / 60.0f;
    engine::Engine game(std::move(config));
    // This engine has its own registry, apart from the fixture's, so Probe must be registered
    // again before the template is instantiated.
    game.components().Register<Probe>("Probe");

    Ref<GameObject> pair;
    game.assets().LoadTemplate("Assets/Pieces/Pair.json", [&](auto loaded) {
        // ASSERT_TRUE returns from the callback alone, so on failure pair stays null and is caught
        // by the assertion after the step.
        ASSERT_TRUE(loaded);
        pair = loaded->Instantiate(game);
    });
    // The callback is not counted on until loading is idle and a frame has run; pair is read after
    // both.
    game.assets().WaitIdle();
    game.Step();
    ASSERT_TRUE(pair);
    auto left = pair->Find("Left")->GetComponent<Probe>()->texture;
    ASSERT_TRUE(left);
    // Its size from the header; with nothing that draws, no pixels are decoded.
    EXPECT_EQ(std::make_pair(left->width, left->height), std::make_pair(1, 1));
    EXPECT_TRUE(left->pixels.empty());
    // Compares pointers, not contents: both paths must lead to one shared texture.
    EXPECT_EQ(pair->Find("Right")->GetComponent<Probe>()->texture, left);
    EXPECT_EQ(pair->Find("Lost")->GetComponent<Probe>()->texture, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Assets/Img/none.png"));
}

TEST(TemplateProps, TypedReadsFallBackOnWrongTypes) {
    LogCapture log;
    Scene scene;
    auto root = scene.CreateDetached("Root");
    const auto good = engine::Json::parse(R"({
        "f": 1.5, "i": 3, "i2": 3.0, "b": true, "s": "text", "v2": [1, 2], "v3": [1, 2, 3],
        "hex": "#FF000080", "rgb": [0, 1, 0], "rgba": [0, 0, 1, 0.5], "list": ["a", "b"],
        "none": null })");
    // The last argument is the prefix that warnings carry, as in Root Probe: "f" further down.
    TemplateProps props(good, *root, nullptr, "Root Probe");
    EXPECT_FLOAT_EQ(props.Float("f", 0), 1.5f);
    EXPECT_EQ(props.Int("i", 0), 3);
    EXPECT_EQ(props.Int("i2", 0), 3);
    EXPECT_TRUE(props.Bool("b", false));
    EXPECT_EQ(props.String("s", "x"), "text");
    EXPECT_EQ(props.Vector2("v2", {}), engine::Vec2(1, 2));
    EXPECT_EQ(props.Vector3("v3", {}), Vec3(1, 2, 3));
    // 0x80 is 128, so alpha is 128 / 255, about 0.502; the three-number form below gets alpha 1.
    EXPECT_EQ(props.ColorValue("hex", {}), (engine::Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(props.ColorValue("rgb", {}), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(props.ColorValue("rgba", {}), (engine::Color{0, 0, 1, 0.5f}));
    EXPECT_EQ(props.StringList("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(props.Has("none")) << "null reads as absent";
    EXPECT_FLOAT_EQ(props.Float("none", 9), 9.0f);
    EXPECT_EQ(props.Int("absent", 7), 7);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "absent and null members are quiet";

    // Near misses are refused rather than converted: "1.5" is not parsed, 2.5 is not truncated,
    // 3e10 exceeds a 32-bit int, 1 is not a bool, and one bad element voids the whole vector or
    // list.
    const auto bad = engine::Json::parse(R"({
        "f": "1.5", "i": 2.5, "big": 3e10, "b": 1, "s": 5, "v2": [1, 2, 3], "v3": [1, "2", 3],
        "hex": "#GG0000", "rgb": [0, 1], "list": ["a", 2] })");
    TemplateProps wrong(bad, *root, nullptr, "Root Probe");
    EXPECT_FLOAT_EQ(wrong.Float("f", -1), -1.0f);
    EXPECT_EQ(wrong.Int("i", -1), -1);
    EXPECT_EQ(wrong.Int("big", -1), -1);
    EXPECT_FALSE(wrong.Bool("b", false));
    EXPECT_EQ(wrong.String("s", "fallback"), "fallback");
    EXPECT_EQ(wrong.Vector2("v2", {7, 7}), engine::Vec2(7, 7));
    EXPECT_EQ(wrong.Vector3("v3", {7, 7, 7}), Vec3(7, 7, 7));
    EXPECT_EQ(wrong.ColorValue("hex", engine::Color::Black()), engine::Color::Black());
    EXPECT_EQ(wrong.ColorValue("rgb", engine::Color::Black()), engine::Color::Black());
    EXPECT_TRUE(wrong.StringList("list").empty());
    // Ten members, each read once, give ten lines; a member added to this JSON needs a read of its
    // own above.
    EXPECT_EQ(log.Count(LogLevel::Warning), bad.size()) << "one line per wrong member";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Root Probe: \"f\""));
}

TEST(TemplateProps, ObjectReferencesByPath) {
    LogCapture log;
    Scene scene;
    auto root = scene.CreateDetached("Root");
    // The inner Adopt runs first: Panel goes under the detached root, then Button goes under
    // Panel.
    GameObject* button = scene.Adopt(scene.CreateDetached("Button"),
                                     scene.Adopt(scene.CreateDetached("Panel"), root.get()));
    // Panel gets no Probe, which the "panel" lookup below relies on.
    button->AddComponent<Probe>();
    const auto json = engine::Json::parse(R"({
        "self": "", "button": "Panel/Button", "panel": "Panel", "lost": "Panel/Nope", "typed": 4 })");
    TemplateProps props(json, *root, nullptr, "Root Probe");

    EXPECT_EQ(props.ObjectRef("self"), root.get());
    EXPECT_EQ(props.ObjectRef("button"), button);
    EXPECT_EQ(props.ComponentRef<Probe>("button"), button->GetComponent<Probe>());
    EXPECT_EQ(props.ObjectRef("absent"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    EXPECT_EQ(props.ObjectRef("lost"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Panel/Nope\""));
    EXPECT_EQ(props.ObjectRef("typed"), nullptr);
    EXPECT_EQ(props.ComponentRef<Probe>("panel"), nullptr);
    EXPECT_EQ(props.AssetRef<engine::Texture>("button"), nullptr) << "no catalog to load from";
    // The four are a path that leads nowhere, a number in place of a path, an object without the
    // component, and an asset read with no catalog. The absent member stayed quiet.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
}
