// A hook that tries to free objects from under a running walk of the scene is
// refused with a log line; the destroys it asked for still happen at the end
// of the frame.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "engine/engine.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

// Calls `onUpdate` from its Update hook.
class Hook : public ComponentOf<Hook> {
  public:
    std::function<void(Hook&)> onUpdate;

  protected:
    void Update(float) override {
        if (onUpdate) onUpdate(*this);
    }
};

// Counts its Updates; destroyed by the hook before its turn.
class Victim : public ComponentOf<Victim> {
  public:
    int updates = 0;

  protected:
    void Update(float) override { ++updates; }
};

struct Case {
    const char* name;
    std::function<void(Scene&)> call;
    const char* refusal;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class WalkGuard : public ::testing::TestWithParam<Case> {};

TEST_P(WalkGuard, AFreeingCallFromUpdateIsRefusedAndTheFrameEndCarriesItOut) {
    EngineConfig config;
    config.fixedStep = 1.0f / 60.0f;
    config.subSteps = false;  // these count frames, one step each
    Engine engine(std::move(config));
    Scene& scene = engine.scene();
    auto* hook = scene.CreateObject("Hook")->AddComponent<Hook>();
    auto* victim = scene.CreateObject("Victim")->AddComponent<Victim>();
    Ref<Victim> victimRef(victim);
    hook->onUpdate = [&, call = GetParam().call](Hook&) {
        Destroy(victim->gameObject());
        call(scene);  // before the fix this freed `victim` while Update still walked it
    };

    LogCapture capture;
    engine.Step();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, GetParam().refusal)) << GetParam().name;
    EXPECT_FALSE(victimRef) << "the destroy still happens at the end of the frame";
    EXPECT_NE(scene.Find("Hook"), nullptr) << "nothing else was destroyed";
    EXPECT_FALSE(scene.busy());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WalkGuard,
    ::testing::Values(
        Case{"FlushDestroyed", [](Scene& s) { s.FlushDestroyed(); },
             "Scene::FlushDestroyed: called during Scene::Update; refused (call Destroy"},
        Case{"Clear", [](Scene& s) { s.Clear(); },
             "Scene::Clear: called during Scene::Update; refused (call DestroyUnkept or Destroy"},
        Case{"Update", [](Scene& s) { s.Update(0.0f); },
             "Scene::Update: called during Scene::Update; refused (the engine updates"}),
    [](const auto& info) { return std::string(info.param.name); });

// A component whose OnDestroy clears the scene, inside the flush that destroys it.
class ClearsOnDestroy : public ComponentOf<ClearsOnDestroy> {
  protected:
    void OnDestroy() override { scene().Clear(); }
};

TEST(WalkGuardFlush, ClearFromOnDestroyIsCarriedOutByTheRunningFlush) {
    Engine engine;
    Scene& scene = engine.scene();
    scene.CreateObject("Clearer")->AddComponent<ClearsOnDestroy>();
    Ref<GameObject> other(scene.CreateObject("Other"));
    Destroy(scene.Find("Clearer"));
    LogCapture capture;
    scene.FlushDestroyed();
    EXPECT_FALSE(other) << "the running flush carried out the Clear";
    EXPECT_TRUE(scene.roots().empty());
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "refused"));
}

}  // namespace
