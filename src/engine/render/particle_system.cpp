/*
 * Simulates a particle emitter one frame at a time and reads its settings from JSON. Each Update
 * first ages and moves the living particles, then turns the frame's time into spans of the
 * emission cycle, and each span spawns what the rate and the bursts owe. The cycle clock, the
 * fraction of a particle still owed and the random source carry over between frames, and Play
 * resets them, the random source only at the first spawn. One field list serves both Describe and
 * LoadJson, which differ only in where textures come from.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/render/render_components.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
// A shorter cycle would make a looping system spin through cycles within one frame.
constexpr double kShortestCycle = 0.01;

// A direction within `halfAngle` degrees of +z, spread evenly over the cap of the cone.
Vec3 ConeDirection(Random& random, float halfAngle) {
    float cosMax = std::cos(glm::radians(std::clamp(halfAngle, 0.0f, 180.0f)));
    // Evenly drawn cosines cover the cap evenly by area; evenly drawn angles would crowd the axis.
    // At a half-angle of 90, cosMax is 0, so a draw of 0.5 gives a cosine of 0.5, 60 degrees off
    // axis.
    float cosTheta = 1.0f - static_cast<float>(random.Value()) * (1.0f - cosMax);
    // Rounding can push the difference just below zero, and the root would then be NaN.
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(random.Value());
    return {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
}

constexpr std::pair<std::string_view, SimulationSpace> kSpaces[] = {
    {"local", SimulationSpace::Local}, {"world", SimulationSpace::World}};

std::vector<ParticleBurst> ReadBursts(const Fields& props) {
    constexpr std::string_view kShape = "a list of {\"time\", \"count\"}";
    std::vector<ParticleBurst> bursts;
    const Json* list = props.Find("bursts");
    if (!list) return bursts;
    if (!list->is_array()) {
        props.WarnKind("bursts", kShape);
        return bursts;
    }
    for (const Json& item : *list) {
        if (!item.is_object()) {
            props.WarnKind("bursts", kShape);
            // A malformed entry is dropped with a warning and the rest of the list still counts.
            continue;
        }
        const Fields burst(item, props.where() + " burst");
        bursts.push_back(
            {burst.Float("time", 0.0f), burst.Capped("count", 10, ParticleSystem::kMaxParticles)});
    }
    return bursts;
}

}  // namespace

void ParticleSystem::Play() {
    // A system that has stopped emitting but still has live particles passes this test: its clocks
    // restart and the old particles live on beside the new.
    if (playing_ && emitting_) return;
    Reserve();
    playing_ = emitting_ = true;
    reseed_ = true;
    sincePlay_ = 0.0;
    cycleTime_ = 0.0;
    rateCarry_ = 0.0;
}

void ParticleSystem::Reserve() {
    particles_.reserve(PeakCount());
}

size_t ParticleSystem::PeakCount() const {
    const double lifetime = std::max(static_cast<double>(startLifetime), 0.0);
    const double cycle = std::max(static_cast<double>(duration), kShortestCycle);
    double burst = 0.0;
    for (const ParticleBurst& b : bursts) burst += std::max(b.count, 0);
    // A particle outlives as many cycles as its lifetime spans, and each cycle bursts again.
    const double cycles = loop ? std::ceil(lifetime / cycle) + 1.0 : 1.0;
    // With rate 10, lifetime 5 and a looping 2-second cycle that bursts 20, this is 50 + 20 x 4 +
    // 1 = 131. The sum stays in double until it is capped, so large fields cannot overflow an
    // integer.
    const double peak = std::max(static_cast<double>(rateOverTime), 0.0) * lifetime +
                        burst * cycles + 1.0;
    return static_cast<size_t>(std::min(peak, static_cast<double>(std::max(maxParticles, 0))));
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
    emitting_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) {
        particles_.clear();
        playing_ = false;
    }
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

// An inactive effect would otherwise reappear mid-flight when shown again.
void ParticleSystem::OnDisable() {
    Stop(ParticleStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Update(float dt) {
    if (!playing_) return;
    // Ageing comes first so that particles born this frame start at age 0 and first move on the
    // next one.
    Age(dt);
    if (emitting_) Emit(dt);
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Age(float dt) {
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    Vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
    // Local particles store velocities in the object's frame, so world-down is turned into that
    // frame; otherwise a tilted object would make them fall sideways.
    if (simulationSpace == SimulationSpace::Local)
        gravity = glm::inverse(transform().rotation()) * gravity;
    for (Particle& p : particles_) {
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
}

void ParticleSystem::Emit(double dt) {
    double left = dt;
    if (sincePlay_ < startDelay) {
        // Only the rest of the delay is taken from the frame: with 0.25 s left, a 0.5 s step still
        // emits for 0.25 s.
        double wait = std::min(left, static_cast<double>(startDelay) - sincePlay_);
        sincePlay_ += wait;
        left -= wait;
    }
    const double cycle = std::max(static_cast<double>(duration), kShortestCycle);
    while (left > 0.0 && emitting_) {
        // A span never crosses the cycle's end. With a duration of 1, a clock at 0.75 and a step
        // of 0.5, it emits 0.75 to 1, then 0 to 0.25, so early bursts of the next cycle fire in
        // the same frame.
        double span = std::min(left, cycle - cycleTime_);
        EmitSpan(cycleTime_, cycleTime_ + span);
        cycleTime_ += span;
        sincePlay_ += span;
        left -= span;
        if (cycleTime_ < cycle) continue;
        if (loop) {
            cycleTime_ = 0.0;
        } else {
            emitting_ = false;
        }
    }
}

void ParticleSystem::EmitSpan(double from, double to) {
    // At rate 10, a step of 0.0625 s owes 0.625: the first spawns nothing, the second reaches
    // 1.25, spawns one and keeps 0.25.
    rateCarry_ += std::max(0.0f, rateOverTime) * (to - from);
    double whole = std::floor(rateCarry_);
    rateCarry_ -= whole;
    // Capped before the cast, since a double beyond int's range has no defined conversion. The
    // surplus is lost, not owed to later frames.
    Spawn(static_cast<int>(std::min(whole, static_cast<double>(std::max(maxParticles, 0)))));
    for (const ParticleBurst& burst : bursts)
        if (burst.time >= from && burst.time < to) Spawn(burst.count);
}

void ParticleSystem::Spawn(int count) {
    if (count <= 0) return;
    // Waits for the first real spawn, so a seed set after Play but before then still takes effect.
    if (reseed_) {
        random_.Seed(randomSeed);
        reseed_ = false;
    }
    const bool world = simulationSpace == SimulationSpace::World;
    // World particles take the object's pose at birth and no longer follow it; local ones start at
    // the object's own origin.
    const Quat rotation = world ? transform().rotation() : IdentityQuat();
    const Vec3 origin = world ? transform().position() : Vec3(0.0f);
    const auto cap = static_cast<size_t>(std::max(maxParticles, 0));
    // At the cap new particles are dropped; living ones are never replaced.
    for (int i = 0; i < count && particles_.size() < cap; ++i) {
        Particle p;
        p.position = origin;
        p.velocity = rotation * ConeDirection(random_, shapeAngle) * startSpeed;
        p.color = startColor;
        p.size = startSize;
        p.lifetime = startLifetime;
        particles_.push_back(p);
    }
}

void ParticleSystem::Describe(FieldVisitor& v) {
    // Looked up on first use: a copy being remapped loads nothing.
    DescribeWith(v,
                 [this](const std::string& address) { return TemplateTextures(*this)(address); });
}

void ParticleSystem::LoadJson(const Json& props, const TextureLoader& textures) {
    const Fields fields(props, "ParticleSystem");
    FieldVisitor v(fields);
    DescribeWith(v, textures);
}

void ParticleSystem::DescribeWith(FieldVisitor& v, const TextureLoader& textures) {
    v.Field("duration", duration);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("startDelay", startDelay);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startColor", startColor);
    v.Field("gravityModifier", gravityModifier);
    v.Capped("maxParticles", maxParticles, kMaxParticles);
    v.Capped("rateOverTime", rateOverTime, kMaxRateOverTime);
    v.Field("shapeAngle", shapeAngle);
    // Passes through int and back with its bits intact, so a seed of -1 becomes 4294967295.
    v.Field("randomSeed", static_cast<int>(randomSeed),
            [this](int seed) { randomSeed = static_cast<uint32_t>(seed); });
    v.Nested("bursts", [this](const Json&, const Fields& fields) { bursts = ReadBursts(fields); });
    v.Enum("simulationSpace", simulationSpace, kSpaces);
    v.Nested("material", [&](const Json& value, const Fields&) {
        // A material that cannot be read leaves the current one in place.
        if (auto material = Material::FromJson(value, textures, "ParticleSystem"))
            renderer.SetMaterial(std::move(material));
    });
}

}  // namespace engine
