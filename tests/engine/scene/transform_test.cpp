/*
 * Checks the engine's Euler angle conventions, its parented transforms and the notices that
 * transforms send when they change. The rotation tests need no scene and only pass angles through
 * FromEuler and ToEuler. The transform tests each build a small hierarchy in a fresh Engine, write
 * through one transform and look at the result there or further down. Plain change notices are
 * limited to one per round, and the round is advanced by a static call tied to no single object,
 * so the watcher test advances it by hand between changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/engine.h"

using namespace engine;

namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

}  // namespace

TEST(Rotation, EulerConventionsMatchTheGamesFrame) {
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
        const char* what;
    };
    const Case cases[] = {
        {{90, 0, 0}, kForward, {0, -1, 0}, "positive pitch tips forward down"},
        {{0, 90, 0}, kForward, {1, 0, 0}, "positive yaw turns +z towards +x"},
        {{0, 180, 0}, {0, 0, -1}, {0, 0, 1}, "yaw 180 turns local -z onto world +z"},
        {{0, 0, 90}, kRight, {0, 1, 0}, "positive roll turns +x towards +y"},
        // z first (right to up), then x (up to forward), then y (forward to right).
        {{90, 90, 90}, kRight, {1, 0, 0}, "order z, x, y"},
        {{30, 0, 0}, kUp, {0, 0.8660254f, 0.5f}, "pitch 30 leans up towards forward"},
    };
    for (const auto& c : cases) ExpectNear(FromEuler(c.euler) * c.input, c.expected, c.what);
}

TEST(Rotation, EulerAnglesRoundTrip) {
    const Vec3 angles[] = {{8, 180, 0}, {0, 135, 0}, {350, 20, 10}, {45, 300, 270}};
    for (const Vec3& a : angles) {
        Vec3 back = ToEuler(FromEuler(a));
        Quat q1 = FromEuler(a), q2 = FromEuler(back);
        // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1.
        // The angles are not compared, because different triples can describe one rotation.
        EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5) << a.x << "," << a.y << "," << a.z;
    }
    // Here the triple itself must survive: it may not come back as the equivalent {172, 0, 180}.
    ExpectNear(ToEuler(FromEuler({8, 180, 0})), {8, 180, 0}, "camera angles read back as set");
}

TEST(TransformTest, WorldValuesFollowTheParentChain) {
    Engine engine;
    GameObject* player = engine.scene().CreateObject("Player");
    player->transform().SetEulerAngles({0, 180, 0});
    player->transform().SetPosition({0, 0, 100});
    GameObject* camera = engine.scene().CreateObject("Camera", player);
    // The parent's half turn flips x and z, so local z 15 becomes -15 in the world and 100 - 15
    // gives 85.
    camera->transform().SetLocalPosition({0, 5, 15});

    // The player faces back along the road, so its local +z points to world -z.
    ExpectNear(camera->transform().position(), {0, 5, 85}, "camera sits behind in world space");
    // With true the offset is taken along the player's own axes, so -10 becomes +10 and z goes
    // from 100 to 110.
    player->transform().Translate({0, 0, -10}, true);
    ExpectNear(player->transform().position(), {0, 0, 110}, "moving along local -z goes forward");

    camera->transform().SetPosition({1, 2, 3});
    ExpectNear(camera->transform().position(), {1, 2, 3}, "world position settable");
    // Under a parent yawed by 180, world identity needs a local yaw of 180, since the two half
    // turns cancel.
    camera->transform().SetRotation(IdentityQuat());
    ExpectNear(camera->transform().forward(), kForward, "world rotation settable");
    ExpectNear(camera->transform().localEulerAngles(), {0, 180, 0}, "local undoes the parent");
}

namespace {

struct CountingWatcher : TransformWatcher {
    int moves = 0;
    int teleports = 0;
    void OnTransformChanged(bool teleport) override { ++(teleport ? teleports : moves); }
};

}  // namespace

TEST(TransformTest, WatchersHearOfEveryChangeToTheirWorldPoseOncePerRound) {
    Engine engine;
    GameObject* road = engine.scene().CreateObject("Road");
    GameObject* lane = engine.scene().CreateObject("Lane", road);
    GameObject* note = engine.scene().CreateObject("Note", lane);
    GameObject* aside = engine.scene().CreateObject("Aside");
    CountingWatcher watcher;
    note->transform().Watch(watcher);
    // A fresh round, so that the setup cannot use up the notice due to the first change.
    Transform::NewChangeRound();

    // The changes run in order and their effects carry over: the lane ends up under Aside, which
    // the checks after the loop rely on. A layer change leaves the pose alone, yet must count as
    // one move.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"own position",
         [&] {
             note->transform().SetLocalPosition({1, 0, 0});
         }},
        {"own rotation",
         [&] {
             note->transform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"own scale", [&] { note->transform().SetLocalScale(Vec3(2.0f)); }},
        {"world position",
         [&] {
             note->transform().SetPosition({1, 2, 3});
         }},
        {"parent",
         [&] {
             lane->transform().SetRotation(FromEuler({0, 10, 0}));
         }},
        {"grandparent",
         [&] {
             road->transform().Translate({0, 0, 5});
         }},
        {"moved to another parent", [&] { lane->SetParent(aside, true); }},
        {"layer", [&] { note->SetLayer(3); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        watcher.moves = 0;
        change();
        EXPECT_EQ(watcher.moves, 1);
        // Without a new round the next change would go untold.
        Transform::NewChangeRound();
    }

    // Writes within one round are told once; a teleport still gets through.
    watcher.moves = 0;
    road->transform().SetLocalPosition({0, 0, 1});
    EXPECT_EQ(watcher.moves, 0) << "the road is no longer above the note";
    note->transform().SetLocalPosition({0, 0, 3});
    note->transform().SetLocalPosition({0, 0, 4});
    lane->transform().SetLocalPosition({0, 0, 5});
    EXPECT_EQ(watcher.moves, 1);
    lane->transform().MarkTeleported();
    note->transform().SetLocalPosition({0, 0, 6});
    EXPECT_EQ(watcher.teleports, 1);
    EXPECT_EQ(watcher.moves, 1);
    Transform::NewChangeRound();
    lane->SetParent(road, false);
    EXPECT_EQ(watcher.teleports, 2) << "a new parent without keeping the place is a jump";

    note->transform().Unwatch(watcher);
    // The new round matters here: without it, silence could come from the round limit and not from
    // Unwatch.
    Transform::NewChangeRound();
    note->transform().SetLocalPosition({0, 0, 0});
    EXPECT_EQ(watcher.teleports + watcher.moves, 3);
}
