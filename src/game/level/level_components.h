#pragma once
// Registers the level's components by the names its templates use.

namespace engine {
class ComponentRegistry;
}

namespace tempolane {

// "GameManager", "SoundManager", "NoteManager", "Note", "Player", "ControlManager",
// "TouchSurface", "RoadManager", "FollowCurveManager", "EffectLifetime".
void RegisterLevelComponents(engine::ComponentRegistry& registry);

}  // namespace tempolane
