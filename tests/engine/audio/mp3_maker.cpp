/*
 * EncodeMp3 runs PCM through LAME in a fixed order: set the parameters, initialise, encode, flush,
 * then overwrite the first frame with the finished tag. ClickTrack makes PCM with a known onset to
 * feed it, and TempDir gives tests that need a real file a private folder. LAME failures are
 * thrown as std::runtime_error, so a test stops instead of going on with bad data.
 */
#include "engine/audio/mp3_maker.h"

#include <lame/lame.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace enginetest {

std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& interleaved, int sampleRate,
                               int channels, int kbps) {
    // The deleter calls lame_close, so the encoder is also released when one of the throws below
    // is taken.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) throw std::runtime_error("lame_init failed");
    lame_global_flags* gf = lame.get();
    lame_set_num_channels(gf, channels);
    lame_set_in_samplerate(gf, sampleRate);
    // Left unset, LAME may choose a lower output rate for a low bit rate and resample, which would
    // change the frame counts the tests expect.
    lame_set_out_samplerate(gf, sampleRate);
    lame_set_mode(gf, channels == 1 ? MONO : STEREO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1);
    // This has to follow all the settings and precede the first encode call.
    if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params failed");

    const int frames = static_cast<int>(interleaved.size()) / channels;
    // LAME's worst case is 1.25 bytes per frame plus 7200, and the rest leaves room for the flush.
    // For 44100 frames this gives 78709 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    // lame takes non-const buffers but does not write them.
    auto* pcm = const_cast<short*>(interleaved.data());
    int size = channels == 2 ? lame_encode_buffer_interleaved(gf, pcm, frames, out.data(),
                                                              static_cast<int>(out.size()))
                             : lame_encode_buffer(gf, pcm, pcm, frames, out.data(),
                                                  static_cast<int>(out.size()));
    if (size < 0) throw std::runtime_error("lame_encode_buffer failed");
    // The flush writes the samples LAME still holds, directly after the bytes already encoded.
    // Without it the end of the song would be missing.
    int flushed = lame_encode_flush(gf, out.data() + size, static_cast<int>(out.size()) - size);
    if (flushed < 0) throw std::runtime_error("lame_encode_flush failed");
    out.resize(static_cast<size_t>(size + flushed));

    // The first frame written was a placeholder; the final tag (with the
    // delay, padding and frame count) replaces it.
    std::vector<uint8_t> tag(8192);
    // The tag is fetched after the flush, when the totals are known, and while the encoder is
    // still open. It is copied over bytes already in `out`, so the size does not change.
    size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
    if (tagSize == 0 || tagSize > out.size()) throw std::runtime_error("no LAME tag");
    std::copy_n(tag.begin(), tagSize, out.begin());
    return out;
}

std::vector<int16_t> ClickTrack(int frames, int channels, int clickFrame) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels, 0);
    constexpr int kClickFrames = 32;
    // The click lasts 32 frames or until the track ends: in 100 frames, a click at 50 fills 50 to
    // 81 and one at 90 fills 90 to 99. `clickFrame` must not be negative.
    for (int f = clickFrame; f < std::min(frames, clickFrame + kClickFrames); ++f)
        for (int c = 0; c < channels; ++c) pcm[static_cast<size_t>(f) * channels + c] = 26000;
    return pcm;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test processes running side by side, and the counter separates
    // folders within one process. A leftover folder from an earlier process with the same id is
    // cleared first.
    path_ = std::filesystem::temp_directory_path() /
            ("tempolane_audio_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name,
                                     const std::vector<uint8_t>& bytes) const {
    std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream closes as the function returns, so the caller finds the bytes written out.
    return file;
}

}  // namespace enginetest
