/*
 * Plays small scenes through the physics step and compares the contacts that probes write to a
 * shared log, as text and mostly in exact order. A test places colliders, often takes one step so
 * that their starting places are known, then moves or changes something and steps again. A contact
 * is reported once to each side when two volumes begin to touch, and again only after they part or
 * one of them is switched off and on. Later tests drive a car over long roads to check sweeping,
 * and read the step's statistics to check how much work it did.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component_registry.h"
#include "physics/trigger_probe.h"

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::Vec3;
using enginetest::ContactLog;
using enginetest::TriggerProbe;
using enginetest::TriggerScene;

namespace {

// Tests switch this layer off against itself, so that road pieces which overlap or lie side by
// side add no lines of their own to the log.
constexpr int kRoadLayer = 8;

// Sets the world position without marking a teleport, so the next step treats the change as motion
// and sweeps the way between.
void MoveTo(GameObject* object, Vec3 position) {
    object->transform().SetPosition(position);
}

}  // namespace

// The order of each pair of lines follows creation: the car was made before the note, so its side
// is heard first.
TEST(Triggers, EnterReachesBothSidesOnceUntilTheyPartAndMeetAgain) {
    TriggerScene s;
    GameObject* car = s.Ball("Player", {0, 0, 0}, 0.5f);
    s.Box("Note", {0, 0, 10});
    EXPECT_EQ(s.Step(), ContactLog{});

    // The note fills z 9.5 to 10.5 and the ball now fills 9 to 10, so they overlap by half a unit.
    MoveTo(car, {0, 0, 9.5f});
    EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"}));
    MoveTo(car, {0, 0, 10.0f});
    EXPECT_EQ(s.Step(), ContactLog{}) << "no second report while they still overlap";

    // At 12 the ball begins at 11.5, clear of the note's end at 10.5. This step has to run for the
    // pair to be forgotten, or the return to 10.2 would count as the same contact.
    MoveTo(car, {0, 0, 12.0f});
    EXPECT_EQ(s.Step(), ContactLog{});
    MoveTo(car, {0, 0, 10.2f});
    EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"}));
}

TEST(Triggers, CollidersOfOneObjectNeverTouchEachOther) {
    TriggerScene s;
    GameObject* car = s.Box("Player", {0, 0, 0});
    // The sphere encloses the whole box of the same object, so the two would be reported at once
    // if colliders of one object were compared.
    car->AddComponent<engine::SphereCollider>()->radius = 1.0f;
    EXPECT_EQ(s.Step(), ContactLog{});
    // Another object meets each of them, and hears of each.
    s.Box("Note", {0, 0, 0.9f});
    // The note begins at z 0.4, inside both the box, which ends at 0.5, and the sphere, which ends
    // at 1. Contacts belong to pairs of colliders rather than objects, hence two pairs and four
    // lines.
    EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player", "Player<Note", "Note<Player"}));
}

TEST(Triggers, ContactsOfTheSameMomentFollowTheOrderTheCollidersWereEnabled) {
    TriggerScene s;
    // The box runs from z -6 to 6 and so covers all three others in the first step. Nothing has
    // moved yet, so the contacts share one moment and only the enabling order can rank them.
    s.Box("Player", {0, 0, 0}, {1, 1, 12});
    // Placed against their creation order along z, so a sorted sweep alone would invert them.
    s.Box("A", {0, 0, 4});
    s.Box("B", {0, 0, 0});
    s.Box("C", {0, 0, -4});
    EXPECT_EQ(s.Step(),
              (ContactLog{"Player<A", "A<Player", "Player<B", "B<Player", "Player<C", "C<Player"}));
}

TEST(Triggers, ContactsOfOneStepComeInTheOrderTheyHappenAlongTheWay) {
    // The car and a miss trigger 4 units behind it (enabled first) pass a note in
    // one long step; the note removes itself when the car takes it, as a note of
    // the level does. Whoever reaches it first along the way must be heard first.
    struct Case {
        std::string label;
        float noteZ;
        float move;
        ContactLog expected;
    };
    // Driving forward, the car's front at z 1 needs 3.9 units to the note's near face at 4.9,
    // while the miss trigger's front at -3.5 needs 8.4, by when the note is gone. Driving back,
    // the trigger's rear at -4.5 needs 4.4 units to the face at -8.9 and the car's rear at -1
    // needs 7.9.
    const std::vector<Case> cases = {
        {"driving forward: the car first, and the note is not also missed",
         5.0f,
         12.0f,
         {"Player<Note", "Note<Player"}},
        {"driving back: the trigger first, then the car", -9.0f, -12.0f,
         {"Miss<Note", "Note<Miss", "Player<Note", "Note<Player"}},
        {"moves longer than any frame are swept alike", 40.0f, 60.0f,
         {"Player<Note", "Note<Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TriggerScene s;
        // Both volumes hang under one root, so a single move carries them the same way in the same
        // step.
        GameObject* root = s.engine.scene().CreateObject("PlayerRoot");
        s.Box("Miss", {0, 0, -4}, {20, 1, 1}, 0, root);
        s.Box("Player", {0, 0, 0}, {2, 1, 2}, 0, root);
        GameObject* note = s.Box("Note", {0, 0, c.noteZ}, {1.5f, 1, 0.2f});
        // Only the car takes the note. Contact with the miss trigger leaves it in place, which is
        // why the backward case reports both.
        note->GetComponent<TriggerProbe>()->onEnter = [note](Collider& other) {
            if (other.gameObject()->tag() == "Player") engine::Destroy(note);
        };
        // This step fixes where the sweep starts. Without it the move below would happen before
        // the colliders were ever read.
        EXPECT_EQ(s.Step(), ContactLog{});
        MoveTo(root, {0, 0, c.move});
        EXPECT_EQ(s.Step(), c.expected);
    }
}

TEST(Triggers, LayerMatrixIsSymmetricAndRefusesLayersOutOfRange) {
    engine::PhysicsWorld world;
    // A new world lets the layers collide; pairs are switched off one by one. 0 and 31 are the
    // ends of the valid range.
    EXPECT_TRUE(world.CanCollide(0, 31));
    world.SetLayerCollision(kRoadLayer, kRoadLayer, false);
    // Switched off as (3, 5) and read as (5, 3), then switched on the other way round, so both
    // orders must reach the same entry.
    world.SetLayerCollision(3, 5, false);
    EXPECT_FALSE(world.CanCollide(kRoadLayer, kRoadLayer));
    EXPECT_TRUE(world.CanCollide(kRoadLayer, 0));
    EXPECT_FALSE(world.CanCollide(5, 3));
    world.SetLayerCollision(5, 3, true);
    EXPECT_TRUE(world.CanCollide(3, 5));

    // Created after the valid calls, so the count covers just the two refused ones, one for each
    // end of the range.
    engine::LogCapture capture;
    world.SetLayerCollision(32, 0, false);
    world.SetLayerCollision(0, -1, false);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(world.CanCollide(0, 0)) << "a refused call changes nothing";
    // Asking about a layer out of range answers false instead of failing.
    EXPECT_FALSE(world.CanCollide(32, 0));
}

TEST(Triggers, RoadPiecesOnASelfIgnoringLayerMeetOnlyTheCar) {
    TriggerScene s;
    s.engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
    GameObject* car = s.Box("Player", {0, 0, -50});
    // Overlapping one another, as neighbouring road pieces do.
    for (int i = 0; i < 4; ++i)
        s.Box("Road" + std::to_string(i), {0, 0, i * 0.5f}, {2, 1, 2}, kRoadLayer);
    EXPECT_EQ(s.Step(), ContactLog{});

    // The pieces are 2 long and centred at 0, 0.5, 1 and 1.5, so a car filling 0.25 to 1.25
    // overlaps all four: four pairs, two lines each.
    MoveTo(car, {0, 0, 0.75f});
    ContactLog contacts = s.Step();
    EXPECT_EQ(contacts.size(), 8u);
    for (const std::string& c : contacts) EXPECT_NE(c.find("Player"), std::string::npos) << c;

    // The matrix may change while the scene runs. The car is then driven away and back, because a
    // pair that simply stayed in contact would be silent anyway and prove nothing about the
    // layers.
    s.engine.physics().SetLayerCollision(0, kRoadLayer, false);
    MoveTo(car, {0, 0, -50});
    s.Step();
    MoveTo(car, {0, 0, 0.75f});
    EXPECT_EQ(s.Step(), ContactLog{});
}

TEST(Triggers, SwitchedOffCollidersTouchNothingAndReportAgainWhenBack) {
    struct Case {
        std::string label;
        std::function<void(GameObject* note, bool on)> set;
    };
    // Three ways to switch the note off: its own collider, its object, and the object above it.
    // The collider has to react to the last one although nothing on the note itself was touched.
    const std::vector<Case> cases = {
        {"collider disabled",
         [](GameObject* n, bool on) { n->GetComponent<BoxCollider>()->SetEnabled(on); }},
        {"object inactive", [](GameObject* n, bool on) { n->SetActive(on); }},
        {"parent inactive", [](GameObject* n, bool on) { n->parent()->SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TriggerScene s;
        GameObject* lane = s.engine.scene().CreateObject("Lane");
        s.Box("Player", {0, 0, 0});
        GameObject* note = s.Box("Note", {0, 0, 0.5f}, Vec3(1.0f), 0, lane);
        // Switched off before the first step, so the world must not report it even once.
        c.set(note, false);
        EXPECT_EQ(s.Step(), ContactLog{});
        // Only the player is left: a collider that is off is taken out of the world, not merely
        // skipped when pairs are compared.
        EXPECT_EQ(s.engine.physics().colliderCount(), 1u);

        c.set(note, true);
        EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"}));
        // Off and on again while overlapping: the collider meets the car anew.
        c.set(note, false);
        // No step runs between off and on, so the world cannot learn of the change by comparing
        // states from step to step. Switching the collider on must itself make it a new
        // participant.
        c.set(note, true);
        EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"}));
    }
}

TEST(Triggers, CallbacksThatSwitchOffOrDestroyCollidersDropTheirPendingContacts) {
    // The car meets A and B in one step; its first callback acts on one of the three.
    enum class Action { DestroyNow, DestroyAtFrameEnd, Deactivate, OffAndOn };
    struct Case {
        std::string label;
        std::string target;
        Action action;
        ContactLog expected;
        ContactLog next;  // what the step after reports
    };
    // The probe writes its line before it runs the callback, so Player<A stands in every row. What
    // the action removes are the lines still to come: with A destroyed at once, A<Player is
    // dropped, yet the pair with B goes on. With the car gone, nothing is left to report.
    const std::vector<Case> cases = {
        {"A destroyed", "A", Action::DestroyNow, {"Player<A", "Player<B", "B<Player"}, {}},
        {"B destroyed", "B", Action::DestroyNow, {"Player<A", "A<Player"}, {}},
        {"car destroys itself", "Player", Action::DestroyNow, {"Player<A"}, {}},
        // Handed to the deferred Destroy: the contact under way reaches both
        // sides, but the object takes part in no new one (it is not taken twice).
        {"A handed to Destroy",
         "A",
         Action::DestroyAtFrameEnd,
         {"Player<A", "A<Player", "Player<B", "B<Player"},
         {}},
        {"B handed to Destroy", "B", Action::DestroyAtFrameEnd, {"Player<A", "A<Player"}, {}},
        {"B deactivated", "B", Action::Deactivate, {"Player<A", "A<Player"}, {}},
        {"car deactivates itself", "Player", Action::Deactivate, {"Player<A"}, {}},
        // Back on, B is a new participant: its contact comes once, from the next step.
        {"B off and on again",
         "B",
         Action::OffAndOn,
         {"Player<A", "A<Player"},
         {"Player<B", "B<Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TriggerScene s;
        // The car fills z -2 to 2 and holds both boxes from the first step. A was enabled before
        // B, so its contact comes first and B's is still waiting when the callback runs.
        GameObject* car = s.Box("Player", {0, 0, 0}, {1, 1, 4});
        s.Box("A", {0, 0, 1});
        s.Box("B", {0, 0, -1});
        auto* probe = car->GetComponent<TriggerProbe>();
        probe->onEnter = [&s, &c, probe](Collider&) {
            // This clears the stored closure while it is being called. That works because the
            // probe calls a copy, so the captures used below stay alive.
            probe->onEnter = nullptr;  // act on the first contact only
            GameObject* target = s.engine.scene().Find(c.target);
            switch (c.action) {
                case Action::DestroyNow:
                    engine::Destroy(target);
                    // Flushing here destroys the object in the middle of the step. The next case
                    // leaves that out, so the object still exists until the frame cleans up.
                    s.engine.scene().FlushDestroyed();
                    break;
                case Action::DestroyAtFrameEnd:
                    engine::Destroy(target);
                    break;
                case Action::Deactivate:
                    target->SetActive(false);
                    break;
                case Action::OffAndOn:
                    // The pending contact belonged to the collider before it was switched off, so
                    // it is dropped even though the object is active again by the time its turn
                    // comes.
                    target->SetActive(false);
                    target->SetActive(true);
                    break;
            }
        };
        EXPECT_EQ(s.Step(), c.expected);
        // The pairs that stayed in contact are silent now, so anything in this step comes from a
        // new participant or from a contact wrongly kept.
        EXPECT_EQ(s.Step(), c.next);
    }
}

TEST(Triggers, StepCalledFromACallbackIsRefused) {
    TriggerScene s;
    GameObject* car = s.Box("Player", {0, 0, 0});
    s.Box("Note", {0, 0, 0.5f});
    // The inner call is refused with a warning, and the outer step goes on to deliver both sides
    // of the contact as usual.
    car->GetComponent<TriggerProbe>()->onEnter = [&s](Collider&) { s.engine.physics().Step(); };
    engine::LogCapture capture;
    EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"}));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "nested"));
}

TEST(Triggers, TurnedAndScaledVolumesMeetWhereTheyReach) {
    struct Case {
        std::string label;
        Vec3 parentScale;
        Vec3 euler;
        Vec3 scale;
        Vec3 size;  // of the box; a zero size makes a sphere of radius 0.5 instead
        Vec3 center;
        Vec3 probe;  // where a tiny ball is put
        bool meets;
    };
    const Vec3 one(1.0f);
    // Serves as a marker in the size column and is compared exactly below; no box row uses a zero
    // size.
    const Vec3 sphere(0.0f);
    // The ball has a radius of 0.01, so each pair of rows brackets a face. With a parent scale of
    // 3 the face is at 1.5, with 1.45 inside and 1.6 outside. A yaw of 90 sends +z to +x, so the
    // offset (0, 0, 5) lands on (5, 0, 0). The turned cube's face is 0.5 from the centre along the
    // diagonal, but (0.6, 0.6) is 0.85 out, although its bounds reach 0.707.
    const std::vector<Case> cases = {
        {"a yaw of 90 lays the length along x",
         one,
         {0, 90, 0},
         one,
         {1, 1, 10},
         {},
         {4.5f, 0, 0},
         true},
        {"... and not along z", one, {0, 90, 0}, one, {1, 1, 10}, {}, {0, 0, 4.5f}, false},
        {"parent scale grows the box", Vec3(3.0f), {}, one, one, {}, {1.45f, 0, 0}, true},
        {"... up to its scaled face", Vec3(3.0f), {}, one, one, {}, {1.6f, 0, 0}, false},
        {"own scale, then turn", one, {0, 90, 0}, {1, 1, 4}, one, {}, {1.9f, 0, 0}, true},
        {"... leaves z thin", one, {0, 90, 0}, {1, 1, 4}, one, {}, {0, 0, 1.9f}, false},
        {"the centre offset turns with the object",
         one,
         {0, 90, 0},
         one,
         one,
         {0, 0, 5},
         {5, 0, 0},
         true},
        {"a turned corner inside the bounds is not the box",
         one,
         {0, 45, 0},
         one,
         one,
         {},
         {0.6f, 0, 0.6f},
         false},
        {"a sphere grows with its largest scale",
         one,
         {},
         {1, 3, 1},
         sphere,
         {},
         {1.45f, 0, 0},
         true},
        {"... and no further", one, {}, {1, 3, 1}, sphere, {}, {1.6f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TriggerScene s;
        GameObject* parent = s.engine.scene().CreateObject("Parent");
        parent->transform().SetLocalScale(c.parentScale);
        GameObject* target = s.engine.scene().CreateObject("Target", parent);
        // The log names the other side by its tag, so an object built by hand needs one set.
        target->SetTag("Target");
        target->transform().SetLocalEulerAngles(c.euler);
        target->transform().SetLocalScale(c.scale);
        Collider* collider = nullptr;
        if (c.size == sphere) {
            collider = target->AddComponent<engine::SphereCollider>();
        } else {
            auto* box = target->AddComponent<BoxCollider>();
            box->size = c.size;
            collider = box;
        }
        collider->center = c.center;
        s.Ball("Probe", c.probe, 0.01f);
        // Only one line is expected, because the target has a collider but no probe to write its
        // own side.
        EXPECT_EQ(s.Step(), c.meets ? ContactLog{"Probe<Target"} : ContactLog{});
    }
}

TEST(Triggers, VolumesFollowEveryChangeThatMovesOrResizesThem) {
    // A note under Lane under Road, 10 units to the side of a still probe, until the change.
    struct Case {
        std::string label;
        std::function<void(TriggerScene&, GameObject* note)> change;
        Vec3 probe{0.0f};
        Vec3 road{0.0f};
    };
    // Each change has to bring the note onto the probe. Turning the lane by 90 degrees sends the
    // note's local (10, 0, 0) to (0, 0, -10), so that row puts its probe there. Scaling the lane
    // to zero pulls the note onto the origin. A box 21 wide reaches from 10 back to -0.5.
    const std::vector<Case> cases = {
        {"note moved",
         [](TriggerScene&, GameObject* n) {
             n->transform().SetLocalPosition({0, 0, 0});
         }},
        {"parent moved",
         [](TriggerScene&, GameObject* n) {
             n->parent()->transform().SetLocalPosition({-10, 0, 0});
         }},
        {"grandparent moved",
         [](TriggerScene&, GameObject* n) {
             n->parent()->parent()->transform().SetLocalPosition({-10, 0, 0});
         }},
        {"parent turned",
         [](TriggerScene&, GameObject* n) {
             n->parent()->transform().SetLocalEulerAngles({0, 90, 0});
         },
         {0, 0, -10}},
        {"parent scaled",
         [](TriggerScene&, GameObject* n) { n->parent()->transform().SetLocalScale(Vec3(0.0f)); }},
        {"moved under another parent",
         [](TriggerScene& s, GameObject* n) {
             GameObject* other = s.engine.scene().CreateObject("Other");
             other->transform().SetLocalPosition({-10, 0, 0});
             // Passing false keeps the local pose, so the world position changes with the new
             // parent: 10 - 10 = 0.
             n->SetParent(other, false);
         }},
        // Every local pose along the old chain stays; only a new level above moves it ...
        {"road put under a parent elsewhere",
         [](TriggerScene& s, GameObject* n) {
             GameObject* world = s.engine.scene().CreateObject("World");
             world->transform().SetLocalPosition({-10, 0, 0});
             n->parent()->parent()->SetParent(world, false);
         }},
        // ... or only a level above it leaves.
        {"lane lifted out of the road",
         [](TriggerScene&, GameObject* n) { n->parent()->SetParent(nullptr, false); },
         {10, 0, 0},
         {0, 0, 10}},
        {"box grown",
         [](TriggerScene&, GameObject* n) {
             n->GetComponent<BoxCollider>()->size = {21, 1, 1};
         }},
        {"centre shifted",
         [](TriggerScene&, GameObject* n) {
             n->GetComponent<BoxCollider>()->center = {-10, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TriggerScene s;
        GameObject* road = s.engine.scene().CreateObject("Road");
        road->transform().SetLocalPosition(c.road);
        GameObject* lane = s.engine.scene().CreateObject("Lane", road);
        s.Ball("Probe", c.probe, 0.1f);
        GameObject* note = s.Box("Note", {10, 0, 0}, Vec3(1.0f), 0, lane);
        EXPECT_EQ(s.Step(), ContactLog{});
        // The second step finds nothing changed and leaves the volumes at rest. The change that
        // follows must therefore be noticed by itself, since a volume kept from earlier steps
        // would miss it.
        EXPECT_EQ(s.Step(), ContactLog{});
        c.change(s, note);
        EXPECT_EQ(s.Step(), (ContactLog{"Probe<Note", "Note<Probe"}));
    }
    TriggerScene s;
    GameObject* ball = s.Ball("Ball", {0, 0, 10}, 1.0f);
    s.Ball("Probe", {0, 0, 0}, 0.1f);
    EXPECT_EQ(s.Step(), ContactLog{});
    // The ball is 10 away from the probe, so a radius of 10 just covers the probe's centre.
    ball->GetComponent<engine::SphereCollider>()->radius = 10.0f;
    EXPECT_EQ(s.Step(), (ContactLog{"Ball<Probe", "Probe<Ball"})) << "sphere grown";
}

TEST(Triggers, InstantiatedCollidersJoinOnTheirOwn) {
    TriggerScene s;
    s.Box("Player", {0, 0, 0}, {1, 1, 10});
    GameObject* original = s.Box("Note", {0, 0, 100});
    // The expected lines show what a copy carries over: its name, its tag, and a probe that writes
    // to the same log.
    GameObject* first = s.engine.scene().Instantiate(*original);
    GameObject* second = s.engine.scene().Instantiate(*original);
    // The player's box fills z -5 to 5, so both copies lie inside it, and the first one made is
    // reported first.
    MoveTo(first, {0, 0, 2});
    MoveTo(second, {0, 0, -2});
    EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player", "Player<Note", "Note<Player"}));

    // Destruction waits for the frame to run, so the count is read after a step: the player and
    // two copies remain.
    engine::Destroy(original);
    s.Step();
    EXPECT_EQ(s.engine.physics().colliderCount(), 3u);
    EXPECT_TRUE(first->GetComponent<BoxCollider>()->isRegistered());
    // Taken out of reach and brought back, the copy must report again, which shows that it works
    // without its original.
    MoveTo(first, {0, 0, 50});
    s.Step();
    MoveTo(first, {0, 0, 2});
    EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"}));
}

TEST(Triggers, BadLayersAndBadNumbersAreLeftOutWithOneWarning) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string label;
        std::function<void(GameObject*)> spoil;
        std::function<void(GameObject*)> mend;
    };
    // Each row spoils the note in one way and then puts it right. Every ordered comparison with
    // NaN is false, so a single such value among the sort keys would leave the order of all the
    // others undefined.
    const std::vector<Case> cases = {
        {"layer out of range", [](GameObject* n) { n->SetLayer(40); },
         [](GameObject* n) { n->SetLayer(0); }},
        {"position not a number",
         [=](GameObject* n) {
             MoveTo(n, {kNaN, 0, 0});
         },
         [](GameObject* n) {
             MoveTo(n, {0, 0, 0.5f});
         }},
        {"scale not a number",
         [=](GameObject* n) {
             n->transform().SetLocalScale({1, kNaN, 1});
         },
         [](GameObject* n) { n->transform().SetLocalScale(Vec3(1.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TriggerScene s;
        // Enough company that a broken sort order would lose real contacts.
        for (int i = 0; i < 20; ++i)
            s.Box("Row" + std::to_string(i), {5, 0, i * 0.7f}, Vec3(1.0f), kRoadLayer);
        s.engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
        s.Box("Player", {0, 0, 0});
        GameObject* note = s.Box("Note", {0, 0, 0.5f});
        c.spoil(note);
        // Capturing starts after the note was spoilt, so the warnings counted are those from the
        // steps.
        engine::LogCapture capture;
        EXPECT_EQ(s.Step(), ContactLog{});
        EXPECT_EQ(s.Step(), ContactLog{});
        // Two steps, one warning: a collider that stays bad must not fill the log every frame. The
        // text has to name the object so that it can be found.
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(capture.Contains("Note"));

        c.mend(note);
        // A collider that was left out comes back by itself once its values are good, without
        // being switched off and on.
        EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"}));
    }
}

TEST(Triggers, CarDrivingARoadMeetsEachPieceOfItsLaneOnceAPass) {
    // Along z as the game lays it, and along x, so the sweep must pick its axis.
    for (Vec3 along : {engine::kForward, engine::kRight}) {
        SCOPED_TRACE(along.x > 0 ? "road along x" : "road along z");
        TriggerScene s;
        s.engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
        // The horizontal direction at right angles to the road, which lets one loop lay out both
        // roads. Lanes are 2 apart and car and pieces 1 wide, so a gap of 1 keeps the car off the
        // side lanes.
        const Vec3 across = glm::cross(engine::kUp, along);
        constexpr int kRows = 100;
        constexpr float kSpacing = 7.0f;
        for (int row = 0; row < kRows; ++row)
            for (int lane = -1; lane <= 1; ++lane)
                s.Box(lane == 0 ? "Mine" : "Other",
                      along * (row * kSpacing) + across * (lane * 2.0f), Vec3(1.0f), kRoadLayer);
        const float end = kRows * kSpacing;
        // It starts past the far end, last in the sweep's order, and drives back
        // and then forth: the order must follow it.
        GameObject* car = s.Box("Player", along * (end + 5.0f), Vec3(1.0f) + along * 5.0f);

        size_t mine = 0;
        size_t others = 0;
        size_t mostComparisons = 0;
        for (float direction : {-1.0f, 1.0f}) {
            // Less than the 7 units over which car and piece overlap, so none is skipped.
            for (float d = 0.0f; d < end + 10.0f; d += 6.0f) {
                // The backward pass runs from 705 to -3, where the car still covers the piece at
                // 0. The forward pass opens at -5, clear of it, so that this piece too can be met
                // a second time.
                MoveTo(car, along * (direction < 0 ? end + 5.0f - d : d - 5.0f));
                s.engine.physics().Step();
                for (const std::string& c : s.Take()) {
                    if (c == "Player<Mine") ++mine;
                    if (c == "Player<Other") ++others;
                }
                // The highest count of any single step is kept, as an average would hide one step
                // that fell back to comparing everything.
                mostComparisons =
                    std::max(mostComparisons, s.engine.physics().lastStep().broadPhaseComparisons);
            }
        }
        EXPECT_EQ(mine, 2u * kRows);
        EXPECT_EQ(others, 0u);
        // Every pair would be about 45,000; the sweep sees only neighbours along the road.
        EXPECT_LT(mostComparisons, 4u * s.engine.physics().colliderCount());
    }
}

TEST(Triggers, StillCollidersThatLeaveAreForgottenAndTheirSlotsServeNewcomers) {
    // 120 still pieces; a third leave in a scattered way and a run of them in
    // a row (most of their band), newcomers take their slots at the same places.
    TriggerScene s;
    s.engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
    auto name = [](const char* prefix, int i) {
        std::string text(prefix);
        text += std::to_string(i);
        return text;
    };
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 120; ++i)
        pieces.push_back(s.Box(name("P", i), {0, 0, i * 3.0f}, Vec3(1.0f), kRoadLayer));
    GameObject* car = s.Box("Player", {0, 0, -10});
    s.Step();
    std::set<std::string> expected;
    for (int i = 0; i < 120; ++i) {
        // Every third piece leaves, and so does the run from 40 to 89: 40 + 50 - 16 counted twice
        // = 74 gone and 46 left.
        bool leaves = i % 3 == 0 || (i >= 40 && i < 90);
        if (leaves)
            pieces[static_cast<size_t>(i)]->SetActive(false);
        else
            expected.insert(name("Player<P", i));
    }
    // Lets the world drop the leavers before the newcomers arrive, so that there are free slots to
    // take.
    s.Step();
    for (int i = 40; i < 60; ++i) {
        // Newcomers stand where P40 to P59 stood but carry another prefix, so a contact served
        // from an old slot would show up under the wrong name.
        s.Box(name("N", i), {0, 0, i * 3.0f}, Vec3(1.0f), kRoadLayer);
        expected.insert(name("Player<N", i));
    }
    s.Step();
    s.Take();
    ContactLog met;
    for (float z = -10.0f; z < 370.0f; z += 2.0f) {
        MoveTo(car, {0, 0, z});
        for (const std::string& c : s.Step())
            if (c.starts_with("Player<")) met.push_back(c);
    }
    // The car passes once, so each name may occur only once. Multisets are compared because plain
    // sets would hide a contact reported twice.
    EXPECT_EQ(std::multiset<std::string>(met.begin(), met.end()),
              std::multiset<std::string>(expected.begin(), expected.end()));
}

TEST(Triggers, RegistryCreatesCollidersByName) {
    engine::ComponentRegistry registry;
    engine::RegisterPhysicsComponents(registry);
    // The cast gives null if the name is unknown or creates another type, so one check covers
    // both.
    EXPECT_NE(dynamic_cast<BoxCollider*>(registry.Create("BoxCollider").get()), nullptr);
    EXPECT_NE(dynamic_cast<engine::SphereCollider*>(registry.Create("SphereCollider").get()),
              nullptr);
}

namespace {

// A car (half-width 1, half-length 1) drives 70 units/s along a road of thin
// notes (0.2 long, half-width 0.75) while steering sideways at 4 units/s; one
// note slides across the road at 2 units/s into its way. Returns what the car met, frame by
// frame, at `fps`, with or without sweeping.
ContactLog DriveThinNotes(int fps, bool sweep = true) {
    TriggerScene s;
    s.engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
    s.engine.physics().SetSweeping(sweep);
    const Vec3 note(1.5f, 1.0f, 0.2f);
    // Leaving out every third place makes gaps in the lanes. The row and lane in the name keep the
    // notes apart in the log.
    for (int row = 0; row < 40; ++row)
        for (int lane = -2; lane <= 2; ++lane)
            if ((row + lane) % 3 != 0)
                s.Box(std::to_string(row) + "/" + std::to_string(lane),
                      {lane * 1.5f, 0.0f, 5.0f + row * 3.3f}, note, kRoadLayer);
    // At t = 1 the slider's x is -1 + 2 = 1 and the car's is -3 + 4 = 1, both at z 70, so they are
    // sure to meet although both are moving.
    GameObject* slider = s.Box("Slider", {-1.0f, 0.0f, 70.0f}, note, kRoadLayer);
    GameObject* car = s.Box("Player", {-3.0f, 0.0f, 0.0f}, {2, 1, 2});
    s.Step();
    ContactLog met;
    // Two seconds take the car to z 140, past the last row at 5 + 39 * 3.3 = 133.7.
    const int frames = 2 * fps;
    for (int f = 1; f <= frames; ++f) {
        // Time comes from the frame number instead of being summed up, so rounding does not build
        // up and each frame rate samples the same straight paths.
        float t = static_cast<float>(f) / static_cast<float>(fps);
        MoveTo(car, {-3.0f + 4.0f * t, 0.0f, 70.0f * t});
        MoveTo(slider, {-1.0f + 2.0f * t, 0.0f, 70.0f});
        s.engine.physics().Step();
        for (const std::string& c : s.Take())
            if (c.starts_with("Player<")) met.push_back(c);
    }
    return met;
}

}  // namespace

TEST(Triggers, ThinNotesAreMetOnceAtEveryFrameRate) {
    // Nearly continuous: at 1000 fps the car moves 0.07 a frame.
    const ContactLog reference = DriveThinNotes(1000, false);
    ASSERT_GT(reference.size(), 20u);
    EXPECT_NE(std::find(reference.begin(), reference.end(), "Player<Slider"), reference.end());
    // The set has the size of the list only if no note was met twice, which makes the reference
    // fit to compare with.
    const std::multiset<std::string> unique(reference.begin(), reference.end());
    EXPECT_EQ(std::set<std::string>(unique.begin(), unique.end()).size(), reference.size())
        << "each note once";
    // At 2 fps the car covers 35 units a frame, about ten rows. Even at 30 fps it moves 2.33, more
    // than the 2.2 over which car and note overlap, so the ends of the steps alone would miss
    // some.
    for (int fps : {2, 10, 30, 60, 120, 240}) {
        SCOPED_TRACE(fps);
        // Several notes of one frame may be met at the same moment, so only the set is compared.
        ContactLog got = DriveThinNotes(fps);
        EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()), unique);
    }
    // Without the sweep the car jumps over notes between frames.
    EXPECT_LT(DriveThinNotes(30, false).size(), reference.size());
}

TEST(Triggers, JumpsAreNotSweptButMovesAre) {
    // The car (under a player object, as in the level) goes from z 0 to z 12,
    // past a note at z 6, in one step.
    struct Case {
        std::string label;
        std::function<void(TriggerScene&, GameObject* player)> jump;
        bool meets;
    };
    // The note fills z 5.9 to 6.1 and the car, 2 long, is clear of it at both 0 and 12. Only the
    // sweep between them can report it, so a contact shows whether the change was taken as motion.
    const std::vector<Case> cases = {
        {"moved",
         [](TriggerScene&, GameObject* p) {
             MoveTo(p, {0, 0, 12});
         },
         true},
        {"marked as a teleport",
         [](TriggerScene&, GameObject* p) {
             MoveTo(p, {0, 0, 12});
             p->transform().MarkTeleported();
         },
         false},
        {"marked before the move",
         [](TriggerScene&, GameObject* p) {
             // The mark holds for the whole step, so it works before the move as well as after it.
             p->transform().MarkTeleported();
             MoveTo(p, {0, 0, 12});
         },
         false},
        // Far longer than any frame's way: still motion, not a jump.
        {"moved a long way",
         [](TriggerScene& s, GameObject* p) {
             MoveTo(p, {0, 0, -300});
             p->transform().MarkTeleported();
             // This step makes -300 the new start. The 312 units that follow carry no mark and are
             // swept.
             s.engine.physics().Step();
             MoveTo(p, {0, 0, 12});
         },
         true},
        {"moved under another parent without keeping its place",
         [](TriggerScene& s, GameObject* p) {
             GameObject* ahead = s.engine.scene().CreateObject("Ahead");
             ahead->transform().SetLocalPosition({0, 0, 12});
             // The local pose is kept, so the object jumps by 12 in the world. A change of parent
             // without keeping the place counts as a jump without being marked.
             p->SetParent(ahead, false);
             p->transform().SetLocalPosition({0, 0, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TriggerScene s;
        GameObject* player = s.engine.scene().CreateObject("PlayerRoot");
        s.Box("Player", {0, 0, 0}, {2, 1, 2}, 0, player);
        s.Box("Note", {0, 0, 6}, {1.5f, 1, 0.2f});
        EXPECT_EQ(s.Step(), ContactLog{});
        c.jump(s, player);
        // Clears whatever the extra physics step inside a jump may have written, leaving only the
        // contacts of the step under test.
        s.Take();
        EXPECT_EQ(s.Step(), c.meets ? (ContactLog{"Player<Note", "Note<Player"}) : ContactLog{});
        // Driving on from where it landed is motion again.
        MoveTo(player, {0, 0, 18});
        EXPECT_EQ(s.Step(), ContactLog{});
        // This sets the world position, so it also leads back to 0 when the player now hangs under
        // an object at z 12.
        MoveTo(player, {0, 0, 0});
        EXPECT_EQ(s.Step(), (ContactLog{"Player<Note", "Note<Player"})) << "swept back over it";
    }
}

TEST(Triggers, OnlyCollidersThatChangedAreReadAgain) {
    TriggerScene s;
    s.engine.physics().SetLayerCollision(kRoadLayer, kRoadLayer, false);
    // The car ignores the road as well, so the first steps stay silent and only the counts matter.
    s.engine.physics().SetLayerCollision(0, kRoadLayer, false);
    GameObject* segment = s.engine.scene().CreateObject("Segment");
    for (int i = 0; i < 50; ++i) s.Box("Piece", {0, 0, i * 2.0f}, Vec3(1.0f), kRoadLayer, segment);
    for (int i = 0; i < 950; ++i) s.Box("Far", {10, 0, i * 2.0f}, Vec3(1.0f), kRoadLayer);
    GameObject* car = s.Box("Player", {0, 0, -10});
    s.Step();
    // Held as a reference, so the same name shows the figures of the latest step after each call.
    const auto& stats = s.engine.physics().lastStep();
    // All are new in the first step: 50 pieces, 950 far ones and the car.
    EXPECT_EQ(stats.changed, 1001u);

    EXPECT_EQ(s.Step(), ContactLog{});
    EXPECT_EQ(stats.changed, 0u) << "nothing moved";
    // When nothing has changed the step compares no pairs at all, however many colliders there
    // are.
    EXPECT_EQ(stats.broadPhaseComparisons, 0u);

    MoveTo(car, {0, 0, -9});
    s.Step();
    EXPECT_EQ(stats.changed, 1u);
    EXPECT_LT(stats.broadPhaseComparisons, 10u) << "the car looks only near itself";

    // A parent's move reaches every volume under it, once however often it is written.
    segment->transform().SetLocalPosition({0, 0, 1});
    segment->transform().SetLocalPosition({0, 0, 2});
    s.Step();
    // 50 rather than 100: the second write before the step adds no work. The far pieces, which are
    // not under the segment, are not read.
    EXPECT_EQ(stats.changed, 50u);

    // A still collider given a new layer or size is read again, and only it.
    GameObject* piece = segment->child(0);
    // Layer 0 is the car's own, so from here on this piece may meet the car, though it is still
    // too far away.
    piece->SetLayer(0);
    s.Step();
    EXPECT_EQ(stats.changed, 1u);
    // The piece is at z 2 after its parent's move. With a half length of 15 it reaches back to -13
    // and covers the car at -9. It was enabled before the car, so its side is heard first.
    piece->GetComponent<BoxCollider>()->size = {1, 1, 30};
    EXPECT_EQ(s.Step(), (ContactLog{"Piece<Player", "Player<Piece"}));
    EXPECT_EQ(stats.changed, 1u);
}
