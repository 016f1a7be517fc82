/*
 * Pins down when component hooks run and in what order, by letting Recorder components append hook
 * names to a log and comparing it after each action. Awake and OnEnable run inside the call that
 * adds or activates; Start and Update wait for engine.Step, and destruction for the end of a step.
 * The log is held by shared_ptr, so it can be read after the recorder or the whole engine is gone.
 * Where the order across objects matters, recorders share one log and prefix a label.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "scene/recorder.h"

using engine::Engine;
using engine::EngineConfig;
using engine::GameObject;
using engine::Ref;
using enginetest::HookLog;
using enginetest::Recorder;

namespace {

EngineConfig FixedStep() {
    EngineConfig config;
    config.fixedStep = 1.0f / 60.0f;
    config.subSteps = false;  // these count frames, one step each
    return config;
}

// Hands over the entries and empties the log, so each comparison sees just the hooks since the
// previous Take.
HookLog Take(const std::shared_ptr<HookLog>& log) {
    HookLog out = *log;
    log->clear();
    return out;
}

}  // namespace

TEST(Lifecycle, HooksFollowActivationAndDeferredDestroy) {
    Engine engine(FixedStep());
    GameObject* object = engine.scene().CreateObject("Car");
    auto* recorder = object->AddComponent<Recorder>();
    auto log = recorder->log();
    EXPECT_EQ(Take(log), (HookLog{"Awake", "OnEnable"}));

    engine.Step();
    EXPECT_EQ(Take(log), (HookLog{"Start", "Update"}));

    object->SetActive(false);
    engine.Step();
    object->SetActive(true);
    engine.Step();
    // The hidden step left no Update, and the second activation brings no second Start.
    EXPECT_EQ(Take(log), (HookLog{"OnDisable", "OnEnable", "Update"}));

    recorder->SetEnabled(false);
    recorder->SetEnabled(true);
    EXPECT_EQ(Take(log), (HookLog{"OnDisable", "OnEnable"}));

    Ref<GameObject> handle(object);
    Ref<Recorder> componentHandle(recorder);
    engine.scene().Destroy(object);
    EXPECT_TRUE(handle) << "destroy waits for the end of the frame";
    engine.Step();
    // The object still gets its Update in the frame that destroys it, and OnDisable precedes
    // OnDestroy.
    EXPECT_EQ(Take(log), (HookLog{"Update", "OnDisable", "OnDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_FALSE(componentHandle);
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    Engine engine(FixedStep());
    GameObject* parent = engine.scene().CreateObject("Parent");
    parent->SetActive(false);
    GameObject* child = engine.scene().CreateObject("Child", parent);
    auto log = child->AddComponent<Recorder>()->log();
    engine.Step();
    EXPECT_TRUE(log->empty()) << "no hook runs while a parent is inactive";
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    // Activating the parent must reach down to the child, whose own flag was on all along; its
    // Awake runs now, not at AddComponent.
    parent->SetActive(true);
    engine.Step();
    EXPECT_EQ(*log, (HookLog{"Awake", "OnEnable", "Start", "Update"}));
}

TEST(Lifecycle, ComponentDeactivatedInAwakeStartsAtItsFirstActivation) {
    Engine engine(FixedStep());
    // Built detached because AddComponent on an active object in the scene would run Awake before
    // the flag could be set.
    auto template_ = engine.scene().CreateDetached("View");
    auto* recorder = template_->AddComponent<Recorder>();
    recorder->deactivateInAwake = true;
    auto log = recorder->log();
    GameObject* view = engine.scene().Adopt(std::move(template_));
    engine.Step();
    engine.Step();
    // Going inactive inside Awake holds back OnEnable and Start over both steps; the later
    // activation resumes there without a second Awake.
    EXPECT_EQ(Take(log), (HookLog{"Awake"}));

    view->SetActive(true);
    engine.Step();
    EXPECT_EQ(Take(log), (HookLog{"OnEnable", "Start", "Update"}));
}

TEST(Lifecycle, UpdateOrderIsHierarchyOrder) {
    Engine engine(FixedStep());
    auto log = std::make_shared<HookLog>();
    auto& scene = engine.scene();
    GameObject* a = scene.CreateObject("A");
    GameObject* b = scene.CreateObject("B");
    GameObject* a1 = scene.CreateObject("A1", a);
    // Added out of hierarchy order, so the expected result cannot come from the order of adding.
    // The walk goes depth first: a parent's components as added, then its children, then the next
    // root.
    b->AddComponent<Recorder>(log, "B");
    a1->AddComponent<Recorder>(log, "A1");
    a->AddComponent<Recorder>(log, "A.first");
    a->AddComponent<Recorder>(log, "A.second");
    engine.Step();
    log->clear();
    engine.Step();
    EXPECT_EQ(*log, (HookLog{"A.first:Update", "A.second:Update", "A1:Update", "B:Update"}));
}

// The frame's walk keeps what it learnt about a parent's shown children: every
// change to them between frames must show up in the next frame's order.
TEST(Lifecycle, UpdateOrderFollowsEveryChangeToTheChildren) {
    Engine engine(FixedStep());
    auto log = std::make_shared<HookLog>();
    auto& scene = engine.scene();
    GameObject* rows = scene.CreateObject("Rows");
    GameObject* other = scene.CreateObject("Other");
    std::vector<GameObject*> row;
    for (const char* name : {"R0", "R1", "R2"}) {
        row.push_back(scene.CreateObject(name, rows));
        row.back()->AddComponent<Recorder>(log, name);
    }
    // Clears first, so hooks from changes made between frames do not show. A bare frame() call
    // lets Start or the destroy hooks run off before the frame that is compared.
    auto frame = [&] {
        log->clear();
        engine.Step();
        return *log;
    };
    frame();
    EXPECT_EQ(frame(), (HookLog{"R0:Update", "R1:Update", "R2:Update"}));
    row[1]->SetActive(false);
    EXPECT_EQ(frame(), (HookLog{"R0:Update", "R2:Update"}));
    row[1]->SetActive(true);
    row[2]->SetSiblingIndex(0);
    EXPECT_EQ(frame(), (HookLog{"R2:Update", "R0:Update", "R1:Update"}));
    // Other comes after Rows among the roots, so R0 moves behind the remaining rows.
    row[0]->SetParent(other);
    EXPECT_EQ(frame(), (HookLog{"R2:Update", "R1:Update", "R0:Update"}));
    // row[2] dangles once the next frame has run and must not be used after it.
    engine::Destroy(row[2]);
    frame();
    scene.CreateObject("R3", rows)->AddComponent<Recorder>(log, "R3");
    frame();
    EXPECT_EQ(frame(), (HookLog{"R1:Update", "R3:Update", "R0:Update"}));
    row[1]->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(frame(), (HookLog{"R3:Update", "R0:Update"}));
    row[0]->AddComponent<Recorder>(log, "R0b");
    frame();
    EXPECT_EQ(frame(), (HookLog{"R3:Update", "R0:Update", "R0b:Update"}));
}

TEST(Lifecycle, ObjectsMadeAndDestroyedDuringUpdateAreSafe) {
    // A component that destroys its neighbour and spawns a new object mid-pass.
    struct Spawner : engine::ComponentOf<Spawner> {
        Ref<GameObject> victim;
        void Update(float) override {
            engine::Destroy(victim.get());
            scene().CreateObject("Spawned")->AddComponent<Recorder>(log, "new");
        }
        std::shared_ptr<HookLog> log;
    };
    Engine engine(FixedStep());
    auto log = std::make_shared<HookLog>();
    GameObject* first = engine.scene().CreateObject("First");
    GameObject* second = engine.scene().CreateObject("Second");
    second->AddComponent<Recorder>(log, "victim");
    auto* spawner = first->AddComponent<Spawner>();
    spawner->victim = second;
    spawner->log = log;
    engine.Step();
    // Second's Start comes ahead of First's Update, which does the spawning, so Starts run before
    // the Update pass. The victim still updates, as its destruction waits for the frame's end. The
    // new object wakes at once but gets no Start or Update in this frame.
    EXPECT_EQ(*log,
              (HookLog{"victim:Awake", "victim:OnEnable", "victim:Start", "new:Awake",
                       "new:OnEnable", "victim:Update", "victim:OnDisable", "victim:OnDestroy"}));
    EXPECT_EQ(engine.scene().Find("Second"), nullptr);
}

TEST(Lifecycle, HandlesToDestroyedObjectsStayNullWhenSlotsAreReused) {
    Engine engine(FixedStep());
    GameObject* object = engine.scene().CreateObject("Old");
    Ref<GameObject> stale(object);
    engine.scene().Destroy(object);
    engine.Step();
    // Eight new objects give the freed slot a chance to be taken; the old handle must not resolve
    // to whichever takes it.
    for (int i = 0; i < 8; ++i) engine.scene().CreateObject("New");
    EXPECT_EQ(stale.get(), nullptr);
    EXPECT_FALSE(stale);
}

TEST(Lifecycle, ClearingTheSceneDestroysEverything) {
    auto log = std::make_shared<HookLog>();
    size_t before = engine::Object::LiveCount();
    {
        Engine engine(FixedStep());
        engine.scene().CreateObject("Root")->AddComponent<Recorder>(log);
        engine.Step();
    }
    EXPECT_EQ(log->back(), "OnDestroy");
    EXPECT_EQ(engine::Object::LiveCount(), before);
}

TEST(Lifecycle, ManyChildrenDestroyedInOneFrameGoTogetherAndTheRestKeepTheirOrder) {
    // Every other row of a parent, and a row whose child was handed over on its
    // own as well: each is destroyed once, handles read null, survivors keep order.
    auto log = std::make_shared<HookLog>();
    size_t before = engine::Object::LiveCount();
    {
        Engine engine(FixedStep());
        GameObject* parent = engine.scene().CreateObject("Rows");
        std::vector<Ref<GameObject>> rows;
        for (int i = 0; i < 10; ++i) {
            GameObject* row = engine.scene().CreateObject("Row" + std::to_string(i), parent);
            engine.scene().CreateObject("Note", row)->AddComponent<Recorder>(log);
            rows.emplace_back(row);
        }
        engine.Step();
        log->clear();
        // Row2's note is queued first on its own and then again through its parent. Five rows go,
        // so five OnDestroy entries are due, not six.
        engine::Destroy(rows[2]->child(0));
        for (int i = 0; i < 10; i += 2) engine::Destroy(rows[static_cast<size_t>(i)].get());
        engine.Step();
        EXPECT_EQ(std::count(log->begin(), log->end(), "OnDestroy"), 5);
        // Asserted because the loop below indexes the children. Rows 1, 3, 5, 7 and 9 remain, so
        // index 2 must hold Row5.
        ASSERT_EQ(parent->childCount(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(parent->child(i)->name(), "Row" + std::to_string(2 * i + 1));
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(rows[i].get() == nullptr, i % 2 == 0) << i;
    }
    EXPECT_EQ(engine::Object::LiveCount(), before);
}
