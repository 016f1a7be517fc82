#pragma once
// The level's and menus' sound effects, synthesised: short and crisp. The
// game plays "FX_Hit" at volume 0.05 and "FX_Coin" at 0.1, so those two are
// rendered near full scale; the others, played at volume 1, sit well below.

#include <cstdint>
#include <string>
#include <vector>

namespace tempolane::content {

// Names of every effect, as the game asks for them.
const std::vector<std::string>& EffectNames();
// Interleaved stereo 16-bit at 44.1 kHz; empty for an unknown name.
std::vector<int16_t> RenderEffect(const std::string& name);

}  // namespace tempolane::content
