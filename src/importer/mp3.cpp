/*
 * Encodes 16-bit stereo to MP3 in memory with LAME, and decodes MP3 back with libmpg123. Both
 * directions work in chunks through a fixed buffer and append to a growing vector. The encoder
 * must be fully set up before its first chunk and flushed before its tag frame is fetched, since
 * that frame describes the finished stream.
 */
#include "importer/mp3.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
#include <memory>

namespace tempolane::importer {

namespace {

struct LameDeleter {
    void operator()(lame_global_flags* gf) const { lame_close(gf); }
};

}  // namespace

std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& stereo, int rate, int kbps) {
    std::unique_ptr<lame_global_flags, LameDeleter> gf(lame_init());
    if (!gf) return {};
    lame_set_num_channels(gf.get(), 2);
    lame_set_in_samplerate(gf.get(), rate);
    lame_set_out_samplerate(gf.get(), rate);
    lame_set_brate(gf.get(), kbps);
    lame_set_mode(gf.get(), JOINT_STEREO);
    lame_set_quality(gf.get(), 7);  // fast; the synth's material does not need more
    lame_set_bWriteVbrTag(gf.get(), 1);
    lame_set_write_id3tag_automatic(gf.get(), 0);  // the tag frame must be the first frame
    if (lame_init_params(gf.get()) < 0) return {};

    std::vector<uint8_t> out;
    const int chunk = 8192;  // frames per call
    // Room for LAME's worst case per call: 1.25 * 8192 + 7200 = 17440 bytes. A larger chunk needs
    // a larger buffer.
    std::vector<uint8_t> buffer(static_cast<size_t>(1.25 * chunk + 7200));
    size_t frames = stereo.size() / 2;
    for (size_t at = 0; at < frames; at += chunk) {
        int count = static_cast<int>(std::min<size_t>(chunk, frames - at));
        // `count` is samples per channel, while the vector is interleaved, hence the index 2 * at.
        int n = lame_encode_buffer_interleaved(gf.get(), const_cast<short*>(&stereo[2 * at]), count,
                                               buffer.data(), static_cast<int>(buffer.size()));
        if (n < 0) return {};
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    // LAME holds back samples between calls; without the flush the song's end would be missing.
    int n = lame_encode_flush(gf.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (n < 0) return {};
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);

    // The first frame was a placeholder; now that the padding is known, fill it.
    std::vector<uint8_t> tag(4096);
    size_t tagSize = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
    if (tagSize == 0 || tagSize > out.size()) return {};
    // Overwrites the placeholder in place, so the audio frames behind it do not move.
    std::copy(tag.begin(), tag.begin() + static_cast<long>(tagSize), out.begin());
    return out;
}

std::vector<int16_t> DecodeMp3(const std::vector<uint8_t>& mp3) {
    std::vector<int16_t> out;
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return out;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
    // Clears the accepted output formats, so that the one set next is the only one left and the
    // bytes can be read as int16_t pairs.
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t got = 0;
        // The whole file is fed in this one call; the calls in the loop pass no input and only
        // drain what is still to be decoded.
        int rc = mpg123_decode(mh, mp3.data(), mp3.size(), buffer.data(), buffer.size(), &got);
        for (;;) {
            const int16_t* s = reinterpret_cast<const int16_t*>(buffer.data());
            // `got` is in bytes, two per sample. The append comes before the test of `rc`, so
            // samples delivered with the final status are kept.
            out.insert(out.end(), s, s + got / 2);
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
            rc = mpg123_decode(mh, nullptr, 0, buffer.data(), buffer.size(), &got);
        }
    }
    mpg123_delete(mh);
    return out;
}

}  // namespace tempolane::importer
