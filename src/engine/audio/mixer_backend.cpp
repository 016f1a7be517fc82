/*
 * Turns voices into interleaved stereo blocks. The control calls only set a state, a volume or a
 * wanted jump; MixVoice acts on them frame by frame, so the gain slides and the cursor jumps only
 * once it is silent. Each mix leaves a Span in the voice's history, and Position later finds the
 * span being heard through HeardFrame. The voice table and the mixing state are shared under
 * mutex_. Find, HeardFrame, MixVoice and Collect expect the caller to hold that lock, and since it
 * is not recursive they must not call a public method that takes it again.
 */
#include "engine/audio/mixer_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/log/log.h"

namespace engine {
namespace {

// At 512 frames a block and 48000 Hz, sixteen spans reach back about 171 ms.
constexpr size_t kHistory = 16;              // mixes remembered per voice for its position
constexpr size_t kStreamBlockFrames = 4096;  // frames a streamed voice decodes at a time

// NaN is tested first because its comparisons are all false, so clamp would hand it back unchanged
// and it would spread into the gain.
float Clamp01(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Where a voice stood during one mix: output frames [outStart, outStart +
// frames) played source frames srcStart to srcEnd.
struct Span {
    int64_t outStart = 0;
    size_t frames = 0;
    double srcStart = 0.0;
    // Smaller than srcStart when the voice looped during the mix; Position adds the length back.
    double srcEnd = 0.0;
    uint32_t epoch = 0;
};

}  // namespace

// The source-side state of one voice. Once it is in the table, both threads change it, so it is
// touched only under the backend's lock.
struct MixerBackend::Voice {
    std::shared_ptr<const AudioClip> clip;
    std::unique_ptr<Mp3Stream> stream;
    // Streamed voices: decoded frames [blockStart, blockStart + blockCount),
    // plus the frame just before the block, so interpolation never seeks back.
    std::vector<int16_t> block;
    int64_t blockStart = 0;
    size_t blockCount = 0;
    // -1 matches no frame, so an empty carry is never used.
    int64_t carryIndex = -1;
    float carry[2] = {0.0f, 0.0f};

    int64_t length = 0;   // source frames
    // A 44100 Hz clip on a 48000 Hz output steps 0.91875 source frames for each output frame.
    double step = 1.0;    // source frames per output frame
    double cursor = 0.0;  // next source frame to mix
    VoiceState state = VoiceState::Stopped;
    float volume = 1.0f;
    float gain = 0.0f;  // what is applied now, ramping toward the target
    bool loop = false;
    bool releaseAtEnd = false;
    bool finished = false;
    // Streamed voices: the frame at which decoding broke off before the clip's
    // end, set on the device's thread and reported once from the main thread.
    int64_t brokeOffAt = -1;
    bool brokeOffReported = false;
    // A stop or seek while audible fades out first, then jumps here.
    std::optional<double> pendingJump;
    // Each jump starts an epoch; mixes of an older epoch no longer tell the position.
    uint32_t epoch = 0;
    // What Position answers while no span of the current epoch has been heard.
    double epochStart = 0.0;

    std::array<Span, kHistory> history{};
    size_t historyNext = 0;
    size_t historyCount = 0;

    bool audible() const { return gain > 0.0f; }

    void JumpTo(double frame) {
        cursor = frame;
        pendingJump.reset();
    }

    // The epoch changes at once, even when the cursor has to wait for the fade, so older spans
    // stop counting immediately. A second call during the fade replaces the target, and the last
    // one wins.
    void AskJump(double frame) {
        ++epoch;
        epochStart = frame;
        if (audible())
            pendingJump = frame;
        else
            JumpTo(frame);
    }

    void Frame(int64_t index, float& left, float& right);
    void Refill(int64_t index);
    void Record(const Span& span) {
        history[historyNext] = span;
        historyNext = (historyNext + 1) % kHistory;
        historyCount = std::min(historyCount + 1, kHistory);
    }
};

// Loads the block that starts at `index`. With frames 0 to 4095 loaded, a cursor at 4095.2 needs
// 4095 and 4096: loading 4096 drops the old block, and the next output frame may ask for 4095
// again, which then comes from the carry.
void MixerBackend::Voice::Refill(int64_t index) {
    if (blockCount > 0) {
        // Keep the block's last frame: the next interpolation may still need it.
        size_t last = (blockCount - 1) * static_cast<size_t>(clip->channels);
        carryIndex = blockStart + static_cast<int64_t>(blockCount) - 1;
        carry[0] = block[last] / 32768.0f;
        carry[1] = block[last + (clip->channels > 1 ? 1 : 0)] / 32768.0f;
    }
    // In steady play the stream already stands at `index`, so decoding just continues; only a jump
    // or a loop costs a seek.
    if (static_cast<int64_t>(stream->position()) != index) stream->Seek(static_cast<size_t>(index));
    blockStart = index;
    blockCount = stream->Read(block.data(), kStreamBlockFrames);
}

// Fetches one source frame as two floats, for clips in memory and streamed ones alike. An index
// past the end is allowed, because MixVoice asks for the frame after the cursor too.
void MixerBackend::Voice::Frame(int64_t index, float& left, float& right) {
    if (index >= length) {
        if (!loop || length == 0) {
            left = right = 0.0f;
            return;
        }
        // In a loop the frame after the last is the first, so interpolation runs across the seam
        // without a gap.
        index %= length;
    }
    const int channels = clip->channels;
    const int16_t* frame = nullptr;
    if (!stream) {
        frame = clip->samples.data() + index * channels;
    } else {
        if (index == carryIndex) {
            left = carry[0];
            right = carry[1];
            return;
        }
        bool inBlock = index >= blockStart && index < blockStart + static_cast<int64_t>(blockCount);
        if (!inBlock) Refill(index);
        // A refill that got no frames leaves the index outside the block, and reading on would run
        // past the decoded data.
        if (index - blockStart >= static_cast<int64_t>(blockCount)) {
            left = right = 0.0f;  // the stream broke off early: silence to the end
            if (brokeOffAt < 0) brokeOffAt = blockStart + static_cast<int64_t>(blockCount);
            return;
        }
        frame = block.data() + (index - blockStart) * channels;
    }
    // Mono clips feed channel 0 to both sides; dividing by 32768 maps the 16-bit range into -1 to
    // just under 1.
    left = frame[0] / 32768.0f;
    right = frame[channels > 1 ? 1 : 0] / 32768.0f;
}

MixerBackend::MixerBackend(Settings settings) : settings_(std::move(settings)) {
    settings_.outputRate = std::max(settings_.outputRate, 1);
    settings_.blockFrames = std::max<size_t>(settings_.blockFrames, 1);
    // At 48000 Hz the ramp is 192 frames long, so each frame moves the gain by 1/192. The rate is
    // raised to at least 1 first, which keeps this and later divisions away from zero.
    rampStep_ = static_cast<float>(1.0 / (kRampSeconds * settings_.outputRate));
    if (!settings_.clock) settings_.clock = SteadySeconds;
    deviceClock_ = DeviceClock({settings_.outputRate});
}

MixerBackend::~MixerBackend() = default;

double MixerBackend::Now() const {
    return settings_.clock();
}

// A finished voice counts as unknown from the moment its mix ends, although it stays in the table
// until Update collects it.
MixerBackend::Voice* MixerBackend::Find(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() || it->second->finished ? nullptr : it->second.get();
}

// Opening the stream and sizing its buffer happen before the lock is taken, so a slow open never
// holds up a mix. Returns 0 for a null clip or a stream that does not open.
VoiceId MixerBackend::CreateVoice(std::shared_ptr<const AudioClip> clip, bool releaseAtEnd) {
    if (!clip) return 0;
    auto voice = std::make_unique<Voice>();
    const bool playable = clip->frames() > 0 && clip->sampleRate > 0 && clip->channels > 0;
    if (playable && clip->streamed()) {
        voice->stream = Mp3Stream::Open(clip);
        if (!voice->stream) return 0;
        voice->block.resize(kStreamBlockFrames * static_cast<size_t>(clip->channels));
    }
    // A clip without sound is a voice that ends as soon as it plays.
    voice->length = playable ? static_cast<int64_t>(clip->frames()) : 0;
    voice->step = playable ? static_cast<double>(clip->sampleRate) / settings_.outputRate : 1.0;
    voice->releaseAtEnd = releaseAtEnd;
    voice->clip = std::move(clip);
    std::lock_guard lock(mutex_);
    VoiceId id = nextId_++;
    voices_.emplace(id, std::move(voice));
    return id;
}

void MixerBackend::DestroyVoice(VoiceId id) {
    std::unique_ptr<Voice> gone;  // freed after the lock is let go
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(id); it != voices_.end()) {
        gone = std::move(it->second);
        voices_.erase(it);
    }
}

// Only the state changes; the next mix starts the ramp. After a Stop that is still fading, the
// pending jump keeps the target at zero until the rewind is done, and then the voice fades in from
// the start.
void MixerBackend::Play(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->state = VoiceState::Playing;
}

void MixerBackend::Pause(VoiceId id) {
    std::lock_guard lock(mutex_);
    // Only a playing voice can pause, so a stopped one is not turned into a paused one.
    if (Voice* v = Find(id); v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
}

void MixerBackend::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) {
        v->state = VoiceState::Stopped;
        v->AskJump(0.0);
    }
}

VoiceState MixerBackend::State(VoiceId id) const {
    std::lock_guard lock(mutex_);
    Voice* v = Find(id);
    return v ? v->state : VoiceState::Stopped;
}

void MixerBackend::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->volume = Clamp01(volume);
}

void MixerBackend::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->loop = loop;
}

void MixerBackend::Seek(VoiceId id, double seconds) {
    std::lock_guard lock(mutex_);
    Voice* v = Find(id);
    if (!v) return;
    double frame = std::isnan(seconds) ? 0.0 : seconds * v->clip->sampleRate;
    // A target past the end lands on the length itself; a playing voice without a loop then ends
    // at its next mixed frame.
    v->AskJump(std::clamp(frame, 0.0, static_cast<double>(v->length)));
}

void MixerBackend::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = Clamp01(volume);
}

float MixerBackend::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

size_t MixerBackend::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(
        voices_.begin(), voices_.end(), [](const auto& entry) { return !entry.second->finished; }));
}

void MixerBackend::Update(float) {
    std::vector<std::unique_ptr<Voice>> gone;
    std::vector<std::string> brokeOff;
    {
        std::lock_guard lock(mutex_);
        // Gathered before Collect, so a voice that broke off and also finished still gets its
        // line. The texts are logged after the lock is let go, so the device's thread does not
        // wait for the log.
        for (auto& [id, voice] : voices_)
            if (voice->brokeOffAt >= 0 && !std::exchange(voice->brokeOffReported, true))
                brokeOff.push_back(BrokeOffText(*voice));
        Collect(gone);
    }
    for (const std::string& line : brokeOff) Log::Error(line);
}

std::string MixerBackend::BrokeOffText(const Voice& voice) {
    const double rate = std::max(voice.clip->sampleRate, 1);
    char seconds[96];
    std::snprintf(seconds, sizeof seconds, "at %.1f s of %.1f s",
                  static_cast<double>(voice.brokeOffAt) / rate,
                  static_cast<double>(voice.length) / rate);
    return "MixerBackend: " + voice.clip->name + ": decoding stopped " + seconds +
           " (the data is damaged there); the rest plays as silence";
}

void MixerBackend::Collect(std::vector<std::unique_ptr<Voice>>& gone) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second->finished) {
            gone.push_back(std::move(it->second));
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

// With 20 ms of device latency and the next block due in 4 ms, the answer is 24 ms. Before the
// first mix a whole block is assumed.
double MixerBackend::outputLatency() const {
    std::lock_guard lock(mutex_);
    const double block = static_cast<double>(settings_.blockFrames) / settings_.outputRate;
    // A voice started now is first mixed at the next block, due one block after the last.
    double wait = mixed_ ? std::min(deviceClock_.UntilNextBlock(Now()), block) : block;
    return settings_.deviceLatency + wait;
}

// The output frame now at the listener's ear, negative until the latency has passed: 0.02 s at
// 48000 Hz takes off 960 frames. The lock is needed although this is const, since FrameAt moves
// the clock's high mark.
double MixerBackend::HeardFrame() const {
    if (!mixed_) return 0.0;
    return deviceClock_.FrameAt(Now()) - settings_.deviceLatency * settings_.outputRate;
}

double MixerBackend::heardSeconds() const {
    std::lock_guard lock(mutex_);
    return std::max(HeardFrame(), 0.0) / settings_.outputRate;
}

double MixerBackend::Position(VoiceId id) const {
    std::lock_guard lock(mutex_);
    Voice* v = Find(id);
    if (!v || v->state == VoiceState::Stopped) return 0.0;
    const double rate = std::max(v->clip->sampleRate, 1);
    const double heard = HeardFrame();
    // Newest first, so the first span that starts at or before the heard frame is the one playing.
    // Adding kHistory keeps the unsigned index from wrapping below zero.
    for (size_t back = 1; back <= v->historyCount; ++back) {
        const Span& span = v->history[(v->historyNext + kHistory - back) % kHistory];
        if (static_cast<double>(span.outStart) > heard) continue;
        // The listener still hears what came before the latest stop or seek.
        if (span.epoch != v->epoch) break;
        // A span from output frame 1024, 512 long, playing source 900 to 1370.4, is half done when
        // frame 1280 is heard: source frame 1135.2. The cap at 1 holds the voice at the span's end
        // if no later span exists.
        double into = std::min((heard - span.outStart) / static_cast<double>(span.frames), 1.0);
        double end = span.srcEnd;
        // With a length of 441000, a span from 440900 to 300 becomes 440900 to 441300; halfway is
        // 441100, which fmod brings back to 100.
        if (end < span.srcStart) end += static_cast<double>(v->length);  // wrapped in a loop
        double frame = span.srcStart + (end - span.srcStart) * into;
        if (v->length > 0) frame = std::fmod(frame, static_cast<double>(v->length));
        return frame / rate;
    }
    return v->epochStart / rate;
}

void MixerBackend::Mix(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard lock(mutex_);
    lastMixTime_ = Now();
    lastMixStart_ = mixedFrames_;
    mixed_ = true;
    deviceClock_.Block(lastMixStart_, frames, lastMixTime_);
    for (auto& [id, voice] : voices_)
        if (!voice->finished) MixVoice(*voice, out, frames);
    // Moved on only after the voices are mixed, because their spans take it as the block's first
    // output frame.
    mixedFrames_ += static_cast<int64_t>(frames);
    // Voices add up freely and only the sum is limited: two at 0.8 make 1.6, which is cut to 1.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Adds one voice to the block. Stop, pause and a pending jump all work by pulling the gain's
// target to zero, and what they ask for takes hold once the gain arrives there.
void MixerBackend::MixVoice(Voice& v, float* out, size_t frames) {
    if (v.length == 0) {
        if (v.state == VoiceState::Playing) {
            v.state = VoiceState::Stopped;
            v.finished = v.releaseAtEnd;
        }
        return;
    }
    Span span{mixedFrames_, frames, v.cursor, v.cursor, v.epoch};
    for (size_t n = 0; n < frames; ++n) {
        bool sounding = v.state == VoiceState::Playing && !v.pendingJump;
        float target = sounding ? v.volume * master_ : 0.0f;
        if (v.gain < target)
            v.gain = std::min(v.gain + rampStep_, target);
        else if (v.gain > target)
            v.gain = std::max(v.gain - rampStep_, target);
        // A playing voice at zero volume passes through here and still moves its cursor, so a
        // muted song keeps its time.
        if (!v.audible()) {
            if (v.pendingJump) {
                v.JumpTo(*v.pendingJump);
                // What follows in this mix is the new epoch's.
                span = Span{mixedFrames_ + static_cast<int64_t>(n), frames - n, v.cursor, v.cursor,
                            v.epoch};
                if (v.state == VoiceState::Playing) continue;
            }
            if (v.state != VoiceState::Playing) break;  // paused or stopped: hold
        }
        // Linear interpolation: a cursor at 10.25 takes three quarters of frame 10 and one quarter
        // of frame 11.
        int64_t index = static_cast<int64_t>(v.cursor);
        float frac = static_cast<float>(v.cursor - static_cast<double>(index));
        float l0, r0, l1, r1;
        v.Frame(index, l0, r0);
        v.Frame(index + 1, l1, r1);
        out[2 * n] += (l0 + (l1 - l0) * frac) * v.gain;
        out[2 * n + 1] += (r0 + (r1 - r0) * frac) * v.gain;
        v.cursor += v.step;
        if (v.cursor >= static_cast<double>(v.length)) {
            if (v.loop) {
                // Subtracting keeps the fraction, so the loop does not drift: 1000.3 in a clip of
                // 1000 frames goes on at 0.3.
                v.cursor -= static_cast<double>(v.length);
            } else {
                // The clip played to its end: it stops and rewinds by itself.
                v.state = VoiceState::Stopped;
                v.gain = 0.0f;
                ++v.epoch;
                v.epochStart = 0.0;
                v.JumpTo(0.0);
                v.finished = v.releaseAtEnd;
                span.frames = n + 1;
                break;
            }
        }
    }
    span.srcEnd = v.cursor;
    // The clip ended in this mix and its cursor is back at 0, which as srcEnd would look like a
    // loop, so the span is dropped.
    if (v.state == VoiceState::Stopped && span.epoch != v.epoch) return;
    v.Record(span);
}

}  // namespace engine
