#pragma once
// Loudness as broadcasters measure it (ITU-R BS.1770 / EBU R128): K-weighted
// mean square in 400 ms blocks, gated at -70 LUFS and 10 LU under the
// ungated mean; and true peak, read from the signal upsampled four times.
// Used to master the songs and level the sound effects, and by the tests on
// decoded audio.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tempolane::content {

// Interleaved stereo, full scale 1.0.
using StereoSamples = std::vector<float>;

StereoSamples FromPcm16(const std::vector<int16_t>& stereo);

// Integrated loudness (LUFS) of frames [from, to) of a stereo signal; the
// whole signal when `to` is 0. Silence reads -70 or lower.
double IntegratedLoudness(const StereoSamples& stereo, int rate, size_t from = 0, size_t to = 0);
// Loudness of the K-weighted mean square over the frames, without gating: for
// signals shorter than a block, such as a sound effect.
double MeanLoudness(const StereoSamples& stereo, int rate);
// Highest true peak over both channels, dBTP.
double TruePeakDb(const StereoSamples& stereo);
// The signal through a two-pole high-pass (Butterworth) at `hz`.
StereoSamples HighPass(const StereoSamples& stereo, int rate, double hz);

}  // namespace tempolane::content
