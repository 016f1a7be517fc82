/*
 * Reads a music file into interleaved float samples, or gives up with one reason in `why`. The
 * path is checked before libsndfile sees it, then the header is judged, then the samples are read
 * block by block. Length is tested at each of the last two steps and once more at the end, because
 * a header can be wrong or silent about it.
 */
#include "importer/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tempolane::importer {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// libsndfile gives null for a tag the file lacks, and a std::string must not be built from null.
std::string Tag(SNDFILE* f, int which) {
    const char* text = sf_get_string(f, which);
    return text ? std::string(text) : std::string();
}

// A folder, a FIFO or a device would block or mislead the decoder: only a
// regular file that can be opened is read.
bool CheckFile(const std::filesystem::path& file, std::string& why) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        why = "there is no such file";
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        why = "it is a folder, not a music file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "it is not a regular file (a FIFO or a device)";
        return false;
    }
    // On failure file_size returns the largest value, not 0, so the error needs its own test.
    if (std::filesystem::file_size(file, error) == 0 || error) {
        why = "the file is empty (0 bytes)";
        return false;
    }
    // Opened only after the type checks, since opening a FIFO for reading waits for a writer. The
    // handle closes itself on return.
    std::unique_ptr<FILE, int (*)(FILE*)> probe(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!probe) {
        why = "the file cannot be read (permissions?)";
        return false;
    }
    return true;
}

}  // namespace

// Averages each frame's channels, so stereo 0.5 and -0.1 give 0.2. With no channels Frames() is 0
// and the division is never reached.
std::vector<float> DecodedAudio::Mono() const {
    std::vector<float> mono(Frames());
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += samples[i * channels + c];
        mono[i] = sum / static_cast<float>(channels);
    }
    return mono;
}

std::optional<DecodedAudio> ReadAudioFile(const std::filesystem::path& file, std::string& why) {
    if (!CheckFile(file, why)) return std::nullopt;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> f(sf_open(file.c_str(), SFM_READ, &info));
    if (!f) {
        // There is no handle after a failed open, so null asks for the library's last open error.
        why = std::string("it is not a music file that can be read (") + sf_strerror(nullptr) +
              "); MP3, OGG Vorbis, FLAC and WAV are";
        return std::nullopt;
    }
    // A WAV or AIFF cut short keeps its header's length, which the decoder's log corrects.
    char log[4096] = {};
    sf_command(f.get(), SFC_GET_LOG_INFO, log, sizeof log);
    if (std::strstr(log, "should be")) {
        why = "it is truncated: its header promises more audio than it holds";
        return std::nullopt;
    }
    // This also keeps the divisions by rate and channel count below away from zero.
    if (info.channels < 1 || info.samplerate < 8000 || info.samplerate > 192000) {
        why = "its sample rate or channel count is not one of a music file";
        return std::nullopt;
    }
    // The header's length, checked before minutes of audio are decoded.
    const double declared = static_cast<double>(info.frames) / info.samplerate;
    // The spare second leaves room for padding in the header's count; the exact limit is applied
    // after decoding.
    if (info.frames > 0 && declared > kMaxSeconds + 1) {
        why = "it is longer than 20 minutes";
        return std::nullopt;
    }
    DecodedAudio audio;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.title = Tag(f.get(), SF_STR_TITLE);
    audio.artist = Tag(f.get(), SF_STR_ARTIST);
    const sf_count_t block = 1 << 15;
    std::vector<float> buffer(static_cast<size_t>(block) * info.channels);
    for (;;) {
        // Counts are in frames, not floats: a stereo block of 32768 frames fills 65536 floats.
        const sf_count_t got = sf_readf_float(f.get(), buffer.data(), block);
        if (got <= 0) break;
        audio.samples.insert(audio.samples.end(), buffer.begin(),
                             buffer.begin() + static_cast<long>(got * info.channels));
        // A header may give no length or too small a one, so growth is checked per block to bound
        // the memory used.
        if (audio.Seconds() > kMaxSeconds + 1) {
            why = "it is longer than 20 minutes";
            return std::nullopt;
        }
    }
    // A read of 0 frames means either the end or a failure; only the error state tells them apart.
    if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
        why = std::string("it is damaged or truncated (") + sf_strerror(f.get()) + ")";
        return std::nullopt;
    }
    // A header's count may include an encoder's padding (Vorbis, MP3): a truncated
    // file misses far more.
    const size_t slack = std::max<size_t>(audio.rate / 2, static_cast<size_t>(info.frames / 100));
    // For 180 seconds at 44.1 kHz the header says 7,938,000 frames. The slack is then 79,380 (one
    // percent, more than the half second's 22,050), so fewer than 7,858,620 decoded frames are
    // refused.
    if (info.frames > 0 && audio.Frames() + slack < static_cast<size_t>(info.frames)) {
        why = "it is truncated: its header promises more audio than it holds";
        return std::nullopt;
    }
    if (audio.Seconds() < kMinSeconds) {
        why = "it is shorter than 30 seconds";
        return std::nullopt;
    }
    if (audio.Seconds() > kMaxSeconds) {
        why = "it is longer than 20 minutes";
        return std::nullopt;
    }
    return audio;
}

}  // namespace tempolane::importer
