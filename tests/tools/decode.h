#pragma once
// MP3 files decoded as the game decodes them: gapless, the encoder's delay
// and padding removed.

#include <mpg123.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/composition.h"

namespace tempolane::content {

// Interleaved stereo samples; empty when the file cannot be decoded.
inline std::vector<int16_t> DecodeGapless(const std::string& path) {
    std::vector<int16_t> out;
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return out;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, kSampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t got = 0;
        int rc;
        do {
            rc = mpg123_read(mh, buffer.data(), buffer.size(), &got);
            const int16_t* s = reinterpret_cast<const int16_t*>(buffer.data());
            out.insert(out.end(), s, s + got / 2);
        } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return out;
}

}  // namespace tempolane::content
