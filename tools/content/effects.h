#pragma once
// The level's and menus' sound effects, synthesised: short and crisp. Each is
// levelled for the volume the game plays it at, so that it sits
// `kEffectUnderMusic` LU under the songs: "FX_Hit" (volume 0.05) and
// "FX_Coin" (0.1) are dense and near full scale, the others quieter.

#include <cstdint>
#include <string>
#include <vector>

namespace tempolane::content {

inline constexpr double kEffectUnderMusic = 8;  // LU under the music, as played

// Names of every effect, as the game asks for them.
const std::vector<std::string>& EffectNames();
// The volume the game plays an effect at.
double EffectVolume(const std::string& name);
// Loudness of the effect's file (mean over its length, LUFS).
double EffectTargetLufs(const std::string& name);
// Interleaved stereo 16-bit at 44.1 kHz; empty for an unknown name.
std::vector<int16_t> RenderEffect(const std::string& name);

}  // namespace tempolane::content
