#pragma once
// Renders a composition to 44.1 kHz stereo: the song's own kit (its kick tuned
// to the tonic) and its patches of bass, pad and lead, an arpeggio, risers in
// the builds, a delay on the lead, a small room, section levels that make the
// drops hit harder, and the master stage (master.h).

#include <cstdint>
#include <vector>

#include "composition.h"
#include "master.h"

namespace tempolane::content {

// The mix before the master: interleaved stereo floats, `until` seconds long
// (the whole song when 0).
StereoSamples RenderMix(const Composition& song, double until = 0);
// The mastered song as 16-bit samples; `trimDb` moves the loudness target
// (to make up what encoding changes), the master's figures go to `report`.
std::vector<int16_t> RenderSong(const Composition& song, double until = 0,
                                MasterReport* report = nullptr);
std::vector<int16_t> MasterToPcm(StereoSamples mix, double trimDb, MasterReport* report);

// Float stereo (interleaved, full scale 1.0) to 16-bit, clamped.
std::vector<int16_t> ToPcm16(const std::vector<float>& stereo);

}  // namespace tempolane::content
