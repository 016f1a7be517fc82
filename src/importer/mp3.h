#pragma once
// MP3 encoding with LAME (the shipped songs and the imported ones), and decoding back
// with libmpg123 to measure the result. The file starts with a LAME/Xing tag frame that
// records the encoder delay and padding, so a gapless decoder gives back exactly the
// samples that went in, starting at sample 0.

#include <cstdint>
#include <vector>

namespace tempolane::importer {

// Interleaved stereo 16-bit PCM at `rate` Hz; empty on an encoder failure.
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& stereo, int rate, int kbps);

// The samples an encoded file gives back to a gapless decoder (libmpg123, as
// the game decodes), interleaved stereo at 44.1 kHz; empty when it cannot.
std::vector<int16_t> DecodeMp3(const std::vector<uint8_t>& mp3);

}  // namespace tempolane::importer
