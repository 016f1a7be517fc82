#pragma once
// A particle effect: emits particles by rate and bursts while it plays and
// ages them each frame, so a renderer can draw them and a test can count
// them. The simulation is deterministic: it draws only from its own seeded
// random source, so effects never shift the game's random draws.
//
// A play runs `duration` seconds of emission (again and again when it
// loops); after that, or after Stop, the system keeps playing until its last
// particle has died.

#include <cstdint>
#include <vector>

#include "engine/json/json.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/time/random.h"

namespace engine {

struct Particle {
    Vec3 position{0.0f};  // in the simulation space
    Vec3 velocity{0.0f};
    Color color = Color::White();
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle; a burst at or past the duration never fires
    int count = 10;
};

enum class SimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public ComponentOf<ParticleSystem> {
  public:
    float duration = 5.0f;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;  // plays whenever the object becomes active
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::White();
    float gravityModifier = 0.0f;  // times 9.81 m/s² downwards in the world
    // Caps on what a template may ask for.
    static constexpr int kMaxParticles = 10000;
    static constexpr float kMaxRateOverTime = 10000.0f;

    int maxParticles = 1000;
    float rateOverTime = 10.0f;  // particles a second
    std::vector<ParticleBurst> bursts;
    float shapeAngle = 25.0f;  // half-angle of the cone, around forward, they leave in
    SimulationSpace simulationSpace = SimulationSpace::Local;
    uint32_t randomSeed = 0;  // every play starts from this seed
    MaterialSlot renderer;    // the material the particles are drawn with

    // Starts a play from the beginning unless it is playing and emitting already.
    void Play();
    void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    // Room for the most particles that can live at once under the current
    // fields, so an emitting system allocates nothing from frame to frame.
    // The first play makes it; a game that knows its effects makes it at set-up.
    void Reserve();
    // Removes every particle (the play goes on).
    void Clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_; }

    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }
    // Seconds into the current emission cycle.
    double time() const { return cycleTime_; }

    // Every field above by its name ("bursts": [{"time", "count"}],
    // "simulationSpace": "local" or "world", "material": a material object).
    void Describe(FieldVisitor& v) override;
    // The same fields from JSON outside a template, textures through `textures`.
    void LoadJson(const Json& props, const TextureLoader& textures);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

  private:
    // The fields, with a material's textures loaded through `textures`.
    void DescribeWith(FieldVisitor& v, const TextureLoader& textures);
    void Age(float dt);
    void Emit(double dt);
    // Emits for the part of the cycle from `from` to `to` seconds.
    void EmitSpan(double from, double to);
    void Spawn(int count);
    // The most particles that can live at once under the current fields.
    size_t PeakCount() const;

    std::vector<Particle> particles_;
    Random random_;
    bool playing_ = false;
    bool emitting_ = false;
    bool reseed_ = false;  // the seed is read when the play first emits, so it may be set late
    double sincePlay_ = 0.0;
    double cycleTime_ = 0.0;
    double rateCarry_ = 0.0;  // the part of a particle that the rate owes
};

}  // namespace engine
