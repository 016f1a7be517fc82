#include "game/level/beat_pulse.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"
#include "game/global.h"
#include "game/level/game_manager.h"
#include "game/level/mesh_walk.h"
#include "meta/music/music_manager.h"

namespace tempolane {

float BeatPulse::PulseAt(float songSeconds, float bpm, float firstBeatSeconds) {
    if (!(bpm > 0.0f) || !std::isfinite(songSeconds) || songSeconds < firstBeatSeconds) return 0.0f;
    const float beat = 60.0f / bpm;
    const float since = std::fmod(songSeconds - firstBeatSeconds, beat) / beat;
    return std::exp(-kDecay * since);
}

void BeatPulse::Load(const engine::TemplateProps& props) {
    rows = props.ObjectRef("rows");
    road = props.ObjectRef("road");
}

void BeatPulse::RemapReferences(const engine::CloneMap& map) {
    map.Remap(rows);
    map.Remap(road);
}

void BeatPulse::LateUpdate(float) {
    GameManager* level = GameManager::instance();
    const MusicData* song = MusicManager::Instance().GetMusicData(Global::Instance().musicId);
    if (!level || !song) return;
    // The song starts with the level clock's first second behind it.
    const float songSeconds = level->startTime - GameManager::kSongDelay;
    const float pulse = PulseAt(songSeconds, song->bpm, song->firstBeat / 1000.0f);
    auto write = [pulse](engine::MeshRenderer& renderer) {
        const auto& shared = renderer.currentMaterial();
        if (!shared || !shared->HasFloat(kParameter)) return;
        const std::shared_ptr<engine::Material>& own = renderer.material();
        own->SetFloat(kParameter, pulse);
        // The flare itself: light added on top of the surface, fading with the pulse.
        if (own->HasColor(kColorParameter)) {
            const engine::Color c = own->GetColor(kColorParameter);
            own->SetColor("_EmissionColor",
                          engine::Color{c.r * pulse, c.g * pulse, c.b * pulse, 1});
        }
    };
    for (engine::GameObject* parent : {rows.get(), road.get()}) {
        if (!parent) continue;
        for (size_t i = 0; i < parent->childCount(); ++i) {
            engine::GameObject& child = *parent->child(i);
            if (child.activeInHierarchy()) level::ForEachMeshRenderer(child, write);
        }
    }
}

}  // namespace tempolane
