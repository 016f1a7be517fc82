/*
 * Drives a ParticleSystem through a real engine at a fixed 1/60 s per frame, so the expected
 * counts follow from frames, emission rate and lifetime. AddSystem puts a configured system into
 * the scene; most tests then adjust its public fields before the first step, run some frames and
 * read its state. Frame counts add up within a test, so changing one StepFrames call shifts the
 * time of the checks after it. The last test goes through LoadJson instead, to see limits applied
 * to loaded values.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "render_fixture.h"

using namespace engine;
using rendertest::FixedStep;
using rendertest::StepFrames;

namespace {

// The returned pointer is borrowed: Adopt hands the object to the scene. With playOnAwake at its
// default, the system is already playing on return.
ParticleSystem* AddSystem(Engine& engine, const std::string& name) {
    // Built detached so its fields are set before it wakes, as a template does.
    auto object = engine.scene().CreateDetached(name);
    auto* system = object->AddComponent<ParticleSystem>();
    system->loop = false;
    system->duration = 1.0f;
    system->startLifetime = 0.5f;
    system->rateOverTime = 10.0f;
    engine.scene().Adopt(std::move(object));
    return system;
}

}  // namespace

TEST(RenderParticles, NonLoopingSystemStopsAfterItsDurationPlusTheLifetime) {
    Engine engine(FixedStep());
    ParticleSystem* system = AddSystem(engine, "Sparks");
    EXPECT_TRUE(system->isPlaying()) << "playOnAwake";

    StepFrames(engine, 45);  // 0.75 s: emitting 10 a second, each living 0.5 s
    EXPECT_TRUE(system->isEmitting());
    // One particle every 0.1 s, each living 0.5 s, settles at 10 * 0.5 = 5 alive.
    EXPECT_EQ(system->particleCount(), 5u);

    // 45 + 16 = 61 frames is 1.017 s, one frame beyond the 1 s duration, while particles born
    // after about 0.52 s are still alive.
    StepFrames(engine, 16);  // just past the duration
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying()) << "its particles still live";
    EXPECT_GT(system->particleCount(), 0u);

    StepFrames(engine, 19);  // 1.33 s
    EXPECT_TRUE(system->isPlaying());
    // 80 + 11 = 91 frames is 1.517 s. A particle born right at 1 s is gone by 1.5 s, and isPlaying
    // turns false once emission has ended and nothing is left alive.
    StepFrames(engine, 11);  // past 1.5 s: duration plus lifetime
    EXPECT_FALSE(system->isPlaying());
    EXPECT_EQ(system->particleCount(), 0u);

    system->Play();
    engine.Step();
    EXPECT_TRUE(system->isEmitting()) << "a finished system plays again from the start";
    EXPECT_NEAR(system->time(), 1.0 / 60, 1e-6);
}

TEST(RenderParticles, BurstsFireEachCycleOfALoopAndStopLetsParticlesDie) {
    Engine engine(FixedStep());
    ParticleSystem* system = AddSystem(engine, "Confetti");
    // These overwrite AddSystem's values after the system woke; they still take effect because no
    // frame has run yet.
    system->loop = true;
    system->duration = 0.5f;
    system->rateOverTime = 0.0f;
    system->startLifetime = 0.25f;
    system->bursts = {{0.0f, 5}, {0.4f, 2}};

    engine.Step();
    EXPECT_EQ(system->particleCount(), 5u) << "a burst at 0 fires in the first frame";
    StepFrames(engine, 17);  // 0.3 s: the first burst has died
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_TRUE(system->isPlaying()) << "a looping system plays on while empty";
    StepFrames(engine, 7);  // 0.417 s
    EXPECT_EQ(system->particleCount(), 2u);
    StepFrames(engine, 8);  // 0.55 s: the second cycle
    // 33 frames: the cycle that began at 0.5 s added 5, and the 2 born at 0.4 s live until about
    // 0.65 s, so 5 + 2 = 7.
    EXPECT_EQ(system->particleCount(), 7u);

    system->Stop();
    EXPECT_FALSE(system->isEmitting());
    StepFrames(engine, 10);
    EXPECT_EQ(system->particleCount(), 5u) << "stopping keeps the live particles";
    EXPECT_TRUE(system->isPlaying());
    StepFrames(engine, 10);
    EXPECT_FALSE(system->isPlaying());

    system->Play();
    engine.Step();
    EXPECT_EQ(system->particleCount(), 5u);
    system->Clear();
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_TRUE(system->isEmitting()) << "Clear removes particles, not the play";
    // This variant ends the play at once, with no frame before the check, unlike the plain Stop
    // above, which lets the particles run out first.
    system->Stop(ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(system->isPlaying());
}

TEST(RenderParticles, PlayOnAwakeFollowsActivation) {
    Engine engine(FixedStep());
    ParticleSystem* idle = AddSystem(engine, "Idle");
    // It woke playing, so clearing playOnAwake alone would not stop it.
    idle->Stop(ParticleStopBehavior::StopEmittingAndClear);
    idle->playOnAwake = false;
    ParticleSystem* effect = AddSystem(engine, "Effect");
    effect->loop = true;

    StepFrames(engine, 30);
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_EQ(idle->particleCount(), 0u);
    EXPECT_GT(effect->particleCount(), 0u);

    // No step runs between these calls and their checks, so a change of activation must act on the
    // system immediately.
    effect->gameObject()->SetActive(false);
    EXPECT_FALSE(effect->isPlaying()) << "hiding an effect ends it";
    EXPECT_EQ(effect->particleCount(), 0u);
    effect->gameObject()->SetActive(true);
    EXPECT_TRUE(effect->isPlaying()) << "showing it again plays it afresh";
    idle->gameObject()->SetActive(false);
    idle->gameObject()->SetActive(true);
    EXPECT_FALSE(idle->isPlaying());
}

TEST(RenderParticles, SameSeedGivesTheSameParticles) {
    auto run = [](uint32_t seed) {
        Engine engine(FixedStep());
        ParticleSystem* system = AddSystem(engine, "Sparks");
        system->randomSeed = seed;
        system->shapeAngle = 40.0f;
        // World space puts the object's position into each particle's, which is why (10, 0, 0) is
        // subtracted below.
        system->simulationSpace = SimulationSpace::World;
        system->transform().SetPosition({10, 0, 0});
        StepFrames(engine, 40);  // the last emission was four frames ago, so every particle moved
        std::vector<Vec3> positions;
        for (const Particle& p : system->particles()) positions.push_back(p.position);
        return positions;
    };
    const std::vector<Vec3> first = run(7);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
    for (const Vec3& p : first) {
        // Thrown forward (+z) from where the system stands, within the 40° cone.
        Vec3 offset = p - Vec3(10, 0, 0);
        EXPECT_GT(offset.z, 0.0f);
        // z over length is the cosine of the angle from +z. Within 40° it is at least about 0.766,
        // less 1e-4 for rounding.
        EXPECT_GE(offset.z / glm::length(offset), std::cos(glm::radians(40.0f)) - 1e-4f);
    }
}

// A template cannot make a system allocate without bound: every count it gives
// is capped, with a warning naming the key.
TEST(RenderParticles, HugeCountsFromATemplateAreCappedWithAWarning) {
    struct Case {
        const char* props;
        const char* key;
    };
    // 2147483647 is the largest 32-bit int and 3e38 is still a finite float, so these are valid
    // numbers that the caps must hold back.
    const Case cases[] = {
        {R"({"maxParticles": 2147483647, "rateOverTime": 3e38})", "rateOverTime"},
        {R"({"maxParticles": 2147483647, "rateOverTime": 0})", "maxParticles"},
        {R"({"rateOverTime": 0, "bursts": [{"time": 0, "count": 2147483647}]})", "count"},
    };
    for (const Case& c : cases) {
        Engine engine(FixedStep());
        auto object = engine.scene().CreateDetached("Sparks");
        auto* system = object->AddComponent<ParticleSystem>();
        LogCapture log;
        system->LoadJson(Json::parse(c.props), {});
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("\"") + c.key + "\" is"))
            << c.props;
        EXPECT_LE(system->maxParticles, ParticleSystem::kMaxParticles) << c.props;
        EXPECT_LE(system->rateOverTime, ParticleSystem::kMaxRateOverTime) << c.props;
        for (const ParticleBurst& burst : system->bursts)
            EXPECT_LE(burst.count, ParticleSystem::kMaxParticles) << c.props;
        // 5 s outlasts the 30 frames (0.5 s), so no particle dies of age and the count shows what
        // was emitted.
        system->startLifetime = 5.0f;
        engine.scene().Adopt(std::move(object));
        StepFrames(engine, 30);
        EXPECT_LE(system->particleCount(), static_cast<size_t>(ParticleSystem::kMaxParticles))
            << c.props;
    }
}
