#pragma once
// MP3 encoding with LAME. The file starts with a LAME/Xing tag frame that
// records the encoder delay and padding, so a gapless decoder gives back
// exactly the samples that went in, starting at sample 0.

#include <cstdint>
#include <vector>

namespace tempolane::content {

// Interleaved stereo 16-bit PCM at `rate` Hz; empty on an encoder failure.
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& stereo, int rate, int kbps);

}  // namespace tempolane::content
