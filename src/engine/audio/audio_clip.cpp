#include "engine/audio/audio_clip.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "engine/fs/regular_file.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// mpg123_init must run once per process before any handle exists; handles
// themselves are per call, so decodes on several workers never share state.
bool InitMpg123() {
    static std::once_flag once;
    static int result = MPG123_ERR;
    std::call_once(once, [] { result = mpg123_init(); });
    return result == MPG123_OK;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// mpg123 reads through these callbacks, so in-memory data (a download) and a
// file read into memory are decoded the same, seekable way.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes) {
    auto* stream = static_cast<MemoryStream*>(handle);
    size_t left = stream->position < stream->size ? stream->size - stream->position : 0;
    size_t count = std::min(bytes, left);
    if (count > 0) std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return static_cast<mpg123_ssize_t>(count);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(handle);
    off_t base = whence == SEEK_CUR   ? static_cast<off_t>(stream->position)
                 : whence == SEEK_END ? static_cast<off_t>(stream->size)
                                      : 0;
    off_t target = base + offset;
    // Like lseek, a position past the end is allowed and reads nothing.
    if (target < 0) return -1;
    stream->position = static_cast<size_t>(target);
    return target;
}

void Fail(const std::string& name, std::string_view why) {
    Log::Error("DecodeMp3: " + name + ": " + std::string(why));
}

// A handle set up for gapless 16-bit output at the stream's own rate and channel count.
Handle OpenHandle(MemoryStream& stream, const std::string& name) {
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle) {
        Fail(name, std::string("cannot create a decoder: ") + mpg123_plain_strerror(error));
        return nullptr;
    }
    mpg123_handle* mh = handle.get();
    // No stitched streams: the format stays fixed, and decoding ends where the
    // Info tag says the track ends.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(mh, ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &stream) != MPG123_OK) {
        Fail(name, std::string("cannot open the stream: ") + mpg123_strerror(mh));
        return nullptr;
    }
    return handle;
}

// Reads every sample; false (with the error logged) when decoding breaks off.
bool ReadAll(mpg123_handle* mh, AudioClip& clip, size_t expectedSamples) {
    const size_t block = std::max<size_t>(mpg123_outblock(mh), 4096) / sizeof(int16_t);
    clip.samples.resize(expectedSamples + block);
    size_t used = 0;
    for (;;) {
        if (clip.samples.size() - used < block)
            clip.samples.resize(std::max(clip.samples.size() * 2, used + block));
        size_t bytes = 0;
        // Viewing int16 storage through unsigned char is allowed aliasing.
        auto* out = reinterpret_cast<unsigned char*>(clip.samples.data() + used);
        int result = mpg123_read(mh, out, (clip.samples.size() - used) * sizeof(int16_t), &bytes);
        used += bytes / sizeof(int16_t);
        if (result == MPG123_DONE) break;
        if (result == MPG123_NEW_FORMAT) {
            Fail(clip.name, "the stream changes its format part way; re-encode it as one track");
            return false;
        }
        if (result != MPG123_OK) {
            Fail(clip.name, std::string("decoding failed: ") + mpg123_strerror(mh));
            return false;
        }
    }
    clip.samples.resize(used);
    // Without an Info tag the buffer grew by guesswork; give back the excess.
    if (clip.samples.capacity() > used + 2 * block) clip.samples.shrink_to_fit();
    return true;
}

std::shared_ptr<AudioClip> Decode(const uint8_t* data, size_t size, std::string name) {
    if (!InitMpg123()) {
        Fail(name, "libmpg123 failed to initialise");
        return nullptr;
    }
    if (size == 0) {
        Fail(name, "no data");
        return nullptr;
    }
    MemoryStream stream{data, size};
    Handle handle = OpenHandle(stream, name);
    if (!handle) return nullptr;
    mpg123_handle* mh = handle.get();

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
        Fail(name, std::string("no MP3 audio found (") + mpg123_strerror(mh) + ")");
        return nullptr;
    }
    // A LAME Info tag states the exact length before decoding, which exposes
    // data that was cut short; without one the length is only an estimate.
    long encoderDelay = -1;
    mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, nullptr);
    off_t expected = encoderDelay >= 0 ? mpg123_length(mh) : off_t{-1};

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = static_cast<int>(rate);
    clip->channels = channels;
    size_t expectedSamples = expected > 0 ? static_cast<size_t>(expected) * channels : 0;
    if (!ReadAll(mh, *clip, expectedSamples)) return nullptr;
    if (clip->frames() == 0) {
        Fail(clip->name, "the stream holds no audio");
        return nullptr;
    }
    if (expected > 0 && clip->frames() < static_cast<size_t>(expected)) {
        Fail(clip->name, "truncated: decoded " + std::to_string(clip->frames()) + " of " +
                             std::to_string(expected) + " frames");
        return nullptr;
    }
    return clip;
}

}  // namespace

std::shared_ptr<AudioClip> DecodeMp3File(const std::filesystem::path& file) {
    FileRead read = ReadRegularFile(file, kMaxAudioFileBytes);
    if (!read.ok()) {
        Fail(file.string(), "cannot read the file: " + read.reason);
        return nullptr;
    }
    return Decode(reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size(),
                  file.string());
}

std::shared_ptr<AudioClip> DecodeMp3Memory(const std::vector<uint8_t>& data, std::string name) {
    return Decode(data.data(), data.size(), std::move(name));
}

}  // namespace engine
