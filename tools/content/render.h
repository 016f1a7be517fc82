#pragma once
// Renders a composition to 44.1 kHz stereo: synthesised drums, bass, pads,
// lead and arpeggio, a delay on the lead, a small room on pads and lead, and
// a master stage that leaves headroom (peak at -1 dBFS, never clipping).

#include <cstdint>
#include <vector>

#include "composition.h"

namespace tempolane::content {

// Interleaved stereo 16-bit samples, `until` seconds long (the whole song when 0).
std::vector<int16_t> RenderSong(const Composition& song, double until = 0);

// Float stereo (interleaved) to 16-bit with the peak scaled to `peak` (0..1].
std::vector<int16_t> ToPcm16(const std::vector<float>& stereo, float peak);

}  // namespace tempolane::content
