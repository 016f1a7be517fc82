#include "engine/audio/audio_clip.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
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
    // Known size: without an Info tag the length is estimated from it.
    mpg123_set_filesize(mh, static_cast<off_t>(stream.size));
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

struct Probe {
    Handle handle;
    long rate = 0;
    int channels = 0;
    off_t expected = -1;  // frames the Info tag states; -1 without one
    // Frames the data should hold: the Info tag's length, else an estimate from its size.
    off_t estimated = -1;
};

// Far short of what the data should hold: damage that ends the song there.
constexpr double kShortestReadShare = 0.9;

// A song that cannot be read to its end is said at load: it still plays, up to the damage.
void ReportEarlyEnd(const std::string& name, off_t readable, off_t estimated, long rate,
                    std::string_view why) {
    if (estimated <= 0 || rate <= 0) return;
    if (static_cast<double>(readable) >= kShortestReadShare * static_cast<double>(estimated))
        return;
    char seconds[96];
    std::snprintf(seconds, sizeof seconds, "%.1f s of about %.1f s",
                  static_cast<double>(readable) / rate, static_cast<double>(estimated) / rate);
    Fail(name, std::string("damaged: only ") + seconds + " can be read (" + std::string(why) +
                   "); it ends there");
}

// Opens the stream and reads its format; null handle (with the error logged) when it holds no MP3.
Probe OpenProbe(MemoryStream& stream, const std::string& name) {
    Probe probe;
    if (!InitMpg123()) {
        Fail(name, "libmpg123 failed to initialise");
        return probe;
    }
    if (stream.size == 0) {
        Fail(name, "no data");
        return probe;
    }
    Handle handle = OpenHandle(stream, name);
    if (!handle) return probe;
    mpg123_handle* mh = handle.get();
    int encoding = 0;
    if (mpg123_getformat(mh, &probe.rate, &probe.channels, &encoding) != MPG123_OK) {
        Fail(name, std::string("no MP3 audio found (") + mpg123_strerror(mh) + ")");
        return probe;
    }
    // A LAME Info tag states the exact length before decoding, which exposes
    // data that was cut short; without one the length is only an estimate.
    long encoderDelay = -1;
    mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, nullptr);
    probe.expected = encoderDelay >= 0 ? mpg123_length(mh) : off_t{-1};
    probe.estimated = mpg123_length(mh);
    probe.handle = std::move(handle);
    return probe;
}

std::shared_ptr<AudioClip> NewClip(const Probe& probe, std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = static_cast<int>(probe.rate);
    clip->channels = probe.channels;
    return clip;
}

std::shared_ptr<AudioClip> DecodeWhole(Probe& probe, std::string name) {
    auto clip = NewClip(probe, std::move(name));
    size_t expectedSamples =
        probe.expected > 0 ? static_cast<size_t>(probe.expected) * probe.channels : 0;
    if (!ReadAll(probe.handle.get(), *clip, expectedSamples)) return nullptr;
    if (clip->frames() == 0) {
        Fail(clip->name, "the stream holds no audio");
        return nullptr;
    }
    if (probe.expected > 0 && clip->frames() < static_cast<size_t>(probe.expected)) {
        Fail(clip->name, "truncated: decoded " + std::to_string(clip->frames()) + " of " +
                             std::to_string(probe.expected) + " frames");
        return nullptr;
    }
    ReportEarlyEnd(clip->name, static_cast<off_t>(clip->frames()), probe.estimated, probe.rate,
                   "decoding stops");
    return clip;
}

// The gapless length from a scan of every frame header, without decoding;
// -1 (with the error logged) when the data ends before the Info tag says.
off_t ScanLength(mpg123_handle* mh, off_t expected, const std::string& name) {
    if (mpg123_scan(mh) != MPG123_OK) {
        Fail(name, std::string("cannot scan the frames: ") + mpg123_strerror(mh));
        return -1;
    }
    off_t length = mpg123_length(mh);
    off_t frames = mpg123_framelength(mh);
    int perFrame = mpg123_spf(mh);
    // Every frame holds `perFrame` samples; the encoder's delay comes off the front.
    off_t available = frames > 0 && perFrame > 0 ? frames * perFrame : 0;
    if (length <= 0 || available < (expected > 0 ? expected : 1)) {
        Fail(name, "truncated: " + std::to_string(available) + " frames in the data, " +
                       std::to_string(expected) + " stated");
        return -1;
    }
    return length;
}

std::shared_ptr<AudioClip> Load(std::shared_ptr<const std::vector<uint8_t>> data, std::string name,
                                bool mayStream) {
    MemoryStream stream{data->data(), data->size()};
    Probe probe = OpenProbe(stream, name);
    if (!probe.handle) return nullptr;
    bool longEnough =
        probe.expected < 0 ||
        static_cast<double>(probe.expected) >= kStreamFromSeconds * static_cast<double>(probe.rate);
    if (!mayStream || !longEnough) return DecodeWhole(probe, std::move(name));
    off_t length = ScanLength(probe.handle.get(), probe.expected, name);
    if (length < 0) return nullptr;
    if (static_cast<double>(length) < kStreamFromSeconds * static_cast<double>(probe.rate)) {
        mpg123_seek(probe.handle.get(), 0, SEEK_SET);
        return DecodeWhole(probe, std::move(name));
    }
    // The scan stops where a frame claims another stream; without an Info tag
    // only the size tells that the song went on.
    ReportEarlyEnd(name, length, probe.estimated, probe.rate, "its frames stop");
    auto clip = NewClip(probe, std::move(name));
    clip->streamFrames = static_cast<size_t>(length);
    clip->encoded = std::move(data);
    return clip;
}

std::shared_ptr<const std::vector<uint8_t>> ReadBytes(const std::filesystem::path& file) {
    FileRead read = ReadRegularFile(file, kMaxAudioFileBytes);
    if (!read.ok()) {
        Fail(file.string(), "cannot read the file: " + read.reason);
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.bytes.data());
    return std::make_shared<const std::vector<uint8_t>>(bytes, bytes + read.bytes.size());
}

}  // namespace

std::shared_ptr<AudioClip> DecodeMp3File(const std::filesystem::path& file) {
    auto bytes = ReadBytes(file);
    return bytes ? Load(std::move(bytes), file.string(), false) : nullptr;
}

std::shared_ptr<AudioClip> DecodeMp3Memory(const std::vector<uint8_t>& data, std::string name) {
    return Load(std::make_shared<const std::vector<uint8_t>>(data), std::move(name), false);
}

std::shared_ptr<AudioClip> LoadMp3File(const std::filesystem::path& file) {
    auto bytes = ReadBytes(file);
    return bytes ? Load(std::move(bytes), file.string(), true) : nullptr;
}

std::shared_ptr<AudioClip> LoadMp3Memory(std::vector<uint8_t> data, std::string name) {
    return Load(std::make_shared<const std::vector<uint8_t>>(std::move(data)), std::move(name),
                true);
}

// --- Streaming ---------------------------------------------------------------

struct Mp3Stream::State {
    std::shared_ptr<const AudioClip> clip;
    MemoryStream stream{nullptr, 0};
    Handle handle;
    bool ended = false;
};

Mp3Stream::Mp3Stream(std::unique_ptr<State> state) : state_(std::move(state)) {}
Mp3Stream::~Mp3Stream() = default;

std::unique_ptr<Mp3Stream> Mp3Stream::Open(std::shared_ptr<const AudioClip> clip) {
    if (!clip || !clip->streamed()) {
        Log::Error("Mp3Stream: " + (clip ? clip->name : std::string("null clip")) +
                   " is not a streamed clip");
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->stream = MemoryStream{clip->encoded->data(), clip->encoded->size()};
    Probe probe = OpenProbe(state->stream, clip->name);
    if (!probe.handle) return nullptr;
    if (probe.rate != clip->sampleRate || probe.channels != clip->channels) {
        Fail(clip->name, "the stream's format differs from its clip");
        return nullptr;
    }
    // The scan builds the frame index that makes later seeks exact and cheap.
    if (mpg123_scan(probe.handle.get()) != MPG123_OK) {
        Fail(clip->name,
             std::string("cannot scan the frames: ") + mpg123_strerror(probe.handle.get()));
        return nullptr;
    }
    state->handle = std::move(probe.handle);
    state->clip = std::move(clip);
    return std::unique_ptr<Mp3Stream>(new Mp3Stream(std::move(state)));
}

size_t Mp3Stream::Read(int16_t* out, size_t frames) {
    const size_t channels = static_cast<size_t>(state_->clip->channels);
    const size_t left =
        state_->clip->streamFrames > position_ ? state_->clip->streamFrames - position_ : 0;
    size_t wanted = std::min(frames, left);
    size_t done = 0;
    while (done < wanted && !state_->ended) {
        size_t bytes = 0;
        auto* target = reinterpret_cast<unsigned char*>(out + done * channels);
        int result = mpg123_read(state_->handle.get(), target,
                                 (wanted - done) * channels * sizeof(int16_t), &bytes);
        done += bytes / (channels * sizeof(int16_t));
        if (result == MPG123_DONE || (result != MPG123_OK && bytes == 0)) state_->ended = true;
    }
    position_ += done;
    return done;
}

bool Mp3Stream::Seek(size_t frame) {
    frame = std::min(frame, state_->clip->streamFrames);
    off_t at = mpg123_seek(state_->handle.get(), static_cast<off_t>(frame), SEEK_SET);
    if (at < 0) return false;
    position_ = static_cast<size_t>(at);
    state_->ended = false;
    return true;
}

}  // namespace engine
