#pragma once
// The level's and menus' sound effects, synthesised: short and crisp. Each is
// levelled for the volume the game plays it at (core/effect_volumes.h), so
// that as played it sits its planned margin under the songs: the hit and the
// coin a little under, the damage sound almost as loud as the music (it must
// be noticed), the start and warning sounds between, the menu clicks lowest.

#include <cstdint>
#include <string>
#include <vector>

namespace tempolane::content {

// LU under the music as played: the aim and the range the build accepts.
struct EffectMargin {
    double aim = 8, least = 6, most = 10;
};
EffectMargin EffectUnderMusic(const std::string& name);

// Names of every effect, as the game asks for them.
const std::vector<std::string>& EffectNames();
// The volume the game plays an effect at.
double EffectVolume(const std::string& name);
// Loudness of the effect's file (mean over its length, LUFS).
double EffectTargetLufs(const std::string& name);
// Interleaved stereo 16-bit at 44.1 kHz; empty for an unknown name.
std::vector<int16_t> RenderEffect(const std::string& name);

}  // namespace tempolane::content
