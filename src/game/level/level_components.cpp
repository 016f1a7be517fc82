/*
 * Ties component names to their classes for the level, and ends one-shot particle effects. The
 * registration makes the classes known to the registry by name, and the effect's per-step check
 * then removes or hides its object once the particles are gone.
 */
#include "game/level/level_components.h"

#include "engine/render/particle_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/level/beat_pulse.h"
#include "game/level/control_manager.h"
#include "game/level/effect_lifetime.h"
#include "game/level/game_manager.h"
#include "game/level/note.h"
#include "game/level/note_manager.h"
#include "game/level/player.h"
#include "game/level/road_manager.h"
#include "game/level/sound_manager.h"
#include "game/level/wheel_spin.h"

namespace tempolane {

void EffectLifetime::Update(float) {
    auto* particles = gameObject()->GetComponentInChildren<engine::ParticleSystem>();
    if (!particles) return;
    // An effect that hasn't begun looks just like a finished one: not playing, no particles.
    // Remembering that it has played keeps it from being removed before it starts, and the count
    // lets the last particles fade after playing stops.
    if (particles->isPlaying()) {
        played_ = true;
    } else if (played_ && particles->particleCount() == 0) {
        // A kept effect is only switched off, so its object stays in existence; otherwise the
        // whole object goes, not just this component.
        if (keep_)
            gameObject()->SetActive(false);
        else
            engine::Destroy(gameObject());
    }
}

void RegisterLevelComponents(engine::ComponentRegistry& registry) {
    registry.Register<GameManager>("GameManager");
    registry.Register<SoundManager>("SoundManager");
    registry.Register<NoteManager>("NoteManager");
    registry.Register<Note>("Note");
    registry.Register<Player>("Player");
    registry.Register<WheelSpin>("WheelSpin");
    registry.Register<ControlManager>("ControlManager");
    registry.Register<TouchSurface>("TouchSurface");
    registry.Register<RoadManager>("RoadManager");
    registry.Register<FollowCurveManager>("FollowCurveManager");
    registry.Register<EffectLifetime>("EffectLifetime");
    registry.Register<BeatPulse>("BeatPulse");
}

}  // namespace tempolane
