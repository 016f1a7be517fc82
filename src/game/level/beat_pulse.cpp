/*
 * Derives the beat glow from the level clock and the song's tempo, and writes it to the shared
 * render settings, as 0 when there is no level or song.
 */
#include "game/level/beat_pulse.h"

#include <cmath>

#include "engine/render/render_settings.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "game/level/level_services.h"
#include "meta/music/music_manager.h"

namespace tempolane {

float BeatPulse::PulseAt(float songSeconds, float bpm, float firstBeatSeconds) {
    // Written as a negated comparison so that a NaN tempo is turned away too.
    if (!(bpm > 0.0f) || !std::isfinite(songSeconds) || songSeconds < firstBeatSeconds) return 0.0f;
    const float beat = 60.0f / bpm;
    // The part of the current beat already gone, from 0 to 1. At 120 bpm a beat lasts 0.5 s, so
    // 0.6 s after the first beat gives 0.2 and a pulse of e^-1, about 0.37.
    const float since = std::fmod(songSeconds - firstBeatSeconds, beat) / beat;
    return std::exp(-kDecay * since);
}

void BeatPulse::LateUpdate(float) {
    GameManager* level = GameManager::instance();
    const MusicData* song = MusicManager::Instance().GetMusicData(Global::Instance().musicId);
    float pulse = 0.0f;
    if (level && song) {
        // The song starts with the level clock's first second behind it.
        const float songSeconds = level->startTime - GameManager::kSongDelay;
        pulse = PulseAt(songSeconds, song->bpm, song->firstBeat / 1000.0f);
    }
    level::Look(*this).pulse = pulse;
}

void BeatPulse::OnDisable() {
    level::Look(*this).pulse = 0.0f;
}

}  // namespace tempolane
