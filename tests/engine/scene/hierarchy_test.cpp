/*
 * Checks how the scene tree is searched, rearranged, cloned and cleared. The tests build small
 * trees with CreateObject and read the result straight after each call, without stepping a frame,
 * so these operations have to take effect at once. Destruction is the exception: it is requested
 * first and carried out by FlushDestroyed. Marker and Recorder components show which object a
 * search found and where a cloned reference points.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log/log.h"
#include "scene/recorder.h"

using namespace engine;
using enginetest::Recorder;

namespace {

// Carries a string so that a test can tell which object's component a search returned.
struct Marker : ComponentOf<Marker> {
    explicit Marker(std::string v = "") : value(std::move(v)) {}
    std::string value;
};

}  // namespace

TEST(Hierarchy, FindByPathAndComponentSearchOrder) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject* toast = scene.CreateObject("Toast");
    GameObject* img = scene.CreateObject("Img", toast);
    GameObject* text = scene.CreateObject("TxtContent", img);
    GameObject* other = scene.CreateObject("Other", toast);
    img->AddComponent<Marker>("img");
    text->AddComponent<Marker>("text");
    other->AddComponent<Marker>("other");

    // A path given to an object starts below that object, while one given to the scene starts with
    // the name of a root. A bare name given to the scene also finds an object deeper in the tree.
    EXPECT_EQ(toast->Find("Img/TxtContent"), text);
    EXPECT_EQ(scene.Find("Toast/Img/TxtContent"), text);
    EXPECT_EQ(scene.Find("TxtContent"), text);
    EXPECT_EQ(toast->Find("Img/Missing"), nullptr);
    // An empty path finds nothing here, whereas an empty object reference in a template means the
    // root of the instance.
    EXPECT_EQ(toast->Find(""), nullptr);

    // Self first, then children depth-first: Img's subtree before Other.
    EXPECT_EQ(toast->GetComponentInChildren<Marker>()->value, "img");
    std::vector<std::string> order;
    for (auto* m : toast->GetComponentsInChildren<Marker>()) order.push_back(m->value);
    EXPECT_EQ(order, (std::vector<std::string>{"img", "text", "other"}));

    img->SetActive(false);
    // Switching Img off hides its whole subtree from the default search, TxtContent included, so
    // Other is the first match. Passing true searches inactive objects too.
    EXPECT_EQ(toast->GetComponentInChildren<Marker>()->value, "other");
    EXPECT_EQ(toast->GetComponentInChildren<Marker>(true)->value, "img");
    // The search upward starts at the object itself, and finds its component although an inactive
    // parent makes the object inactive in the hierarchy.
    EXPECT_EQ(text->GetComponentInParent<Marker>()->value, "text");
}

TEST(Hierarchy, ReparentingKeepsWorldPlacementAndRefusesCycles) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject* mount = scene.CreateObject("Mount");
    mount->transform().SetLocalPosition({10, 0, 0});
    mount->transform().SetLocalEulerAngles({0, 90, 0});
    mount->transform().SetLocalScale(Vec3(2.0f));
    GameObject* car = scene.CreateObject("Car");
    // The car stands 4 along world z from the mount, so its offset is parallel to an axis and easy
    // to follow through the rotation and scale.
    car->transform().SetLocalPosition({10, 0, 4});

    car->SetParent(mount);
    EXPECT_EQ(car->parent(), mount);
    Vec3 world = car->transform().position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.z, 4, 1e-4);
    // A yaw of 90 turns local +z to world +x; the parent's scale of 2 halves the local offset.
    EXPECT_NEAR(car->transform().localPosition().x, -2.0f, 1e-4);

    LogCapture log;
    // The car is already a child of the mount, so this would close a loop. The call leaves the
    // tree as it was and logs a warning.
    mount->SetParent(car);
    EXPECT_EQ(mount->parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "descendant"));

    // An object that loses its parent joins the end of the root list.
    car->SetParent(nullptr, false);
    EXPECT_EQ(car->parent(), nullptr);
    EXPECT_EQ(scene.roots().back(), car);
}

TEST(Hierarchy, InstantiateMakesAnIndependentDeepCopyWithInnerReferencesRemapped) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject* original = scene.CreateObject("Note");
    original->SetTag("Note");
    original->SetLayer(8);
    original->transform().SetLocalPosition({1, 2, 3});
    GameObject* body = scene.CreateObject("Body", original);
    GameObject* outside = scene.CreateObject("Outside");
    auto* rec = original->AddComponent<Recorder>();
    // One reference points inside the tree to be cloned and the other points out of it. The clone
    // must redirect the first to its own Body and keep the second.
    rec->peer = body;
    auto* outsideRef = body->AddComponent<Recorder>();
    outsideRef->peer = outside;

    GameObject* parent = scene.CreateObject("Road");
    GameObject* first = scene.Instantiate(*original, parent);
    GameObject* second = scene.Instantiate(*original, parent);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->parent(), parent);
    EXPECT_EQ(first->tag(), "Note");
    EXPECT_EQ(first->layer(), 8);
    EXPECT_EQ(first->transform().localPosition(), Vec3(1, 2, 3));

    GameObject* firstBody = first->Find("Body");
    ASSERT_NE(firstBody, nullptr);
    EXPECT_NE(firstBody, body);
    EXPECT_EQ(first->GetComponent<Recorder>()->peer.get(), firstBody) << "inner reference remapped";
    EXPECT_EQ(firstBody->GetComponent<Recorder>()->peer.get(), outside) << "outer reference kept";

    // Changing the first copy must affect neither the second copy nor the original.
    firstBody->SetName("Changed");
    first->transform().SetLocalPosition({9, 9, 9});
    EXPECT_NE(second->Find("Body"), nullptr);
    EXPECT_EQ(second->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(body->name(), "Body");
}

TEST(Hierarchy, SiblingOrderCanBeChanged) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject* parent = scene.CreateObject("List");
    GameObject* a = scene.CreateObject("A", parent);
    GameObject* b = scene.CreateObject("B", parent);
    GameObject* c = scene.CreateObject("C", parent);
    a->SetAsLastSibling();
    EXPECT_EQ(parent->children(), (std::vector<GameObject*>{b, c, a}));
    // Moving A to the front pushes B and C back one place, so C ends at index 2.
    a->SetSiblingIndex(0);
    EXPECT_EQ(parent->children(), (std::vector<GameObject*>{a, b, c}));
    EXPECT_EQ(c->siblingIndex(), 2u);
}

TEST(Hierarchy, ObjectsKeptAcrossLoadsSurviveTheSceneBeingReplaced) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject* level = scene.CreateObject("Level");
    GameObject* sdk = scene.CreateObject("Sdk", level);
    // Keeping an object detaches it from its parent. Otherwise it would be destroyed along with
    // Level.
    scene.KeepAcrossLoads(sdk);
    EXPECT_EQ(sdk->parent(), nullptr) << "kept objects live at the top level";
    scene.CreateObject("Other");
    scene.DestroyUnkept();
    // DestroyUnkept requests the destruction and this carries it out, as no frame runs here to do
    // so.
    scene.FlushDestroyed();
    EXPECT_EQ(scene.roots(), (std::vector<GameObject*>{sdk}));
}
