/*
 * Plays voices without sound: each is a clip with a state and a position in seconds that only
 * Update moves forward. Control calls take effect at once, with no fades, and an unknown id is
 * ignored or answered as a stopped voice at 0. There is no locking here, so all calls belong on
 * one thread.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Seconds of the clip, or 0 without a valid sample rate, which Update treats as a clip that ends
// at once.
double Length(const AudioClip& clip) {
    return clip.sampleRate > 0 ? static_cast<double>(clip.frames()) / clip.sampleRate : 0.0;
}

float Clamp01(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

VoiceId NullAudioBackend::CreateVoice(std::shared_ptr<const AudioClip> clip, bool releaseAtEnd) {
    // 0 means no voice was made; real ids start at 1.
    if (!clip) return 0;
    VoiceId id = nextId_++;
    Voice& voice = voices_[id];
    voice.clip = std::move(clip);
    voice.releaseAtEnd = releaseAtEnd;
    return id;
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

const NullAudioBackend::Voice* NullAudioBackend::voice(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

void NullAudioBackend::Play(VoiceId id) {
    if (Voice* v = Find(id)) v->state = VoiceState::Playing;
}

void NullAudioBackend::Pause(VoiceId id) {
    if (Voice* v = Find(id); v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
}

void NullAudioBackend::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        v->state = VoiceState::Stopped;
        v->position = 0.0;
    }
}

VoiceState NullAudioBackend::State(VoiceId id) const {
    const Voice* v = voice(id);
    return v ? v->state : VoiceState::Stopped;
}

void NullAudioBackend::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) v->volume = Clamp01(volume);
}

void NullAudioBackend::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) v->loop = loop;
}

double NullAudioBackend::Position(VoiceId id) const {
    const Voice* v = voice(id);
    return v ? v->position : 0.0;
}

void NullAudioBackend::Seek(VoiceId id, double seconds) {
    // A seek past the end lands exactly on the length, so a playing voice ends or wraps at the
    // next Update.
    if (Voice* v = Find(id))
        v->position = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, Length(*v->clip));
}

void NullAudioBackend::SetMasterVolume(float volume) {
    masterVolume_ = Clamp01(volume);
}

void NullAudioBackend::Update(float dt) {
    // Written this way round so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0.0f)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (v.state != VoiceState::Playing) {
            ++it;
            continue;
        }
        double length = Length(*v.clip);
        v.position += dt;
        if (v.position < length) {
            ++it;
        } else if (v.loop && length > 0.0) {
            // Keeps the overshoot: in a 2 s clip, 1.9 plus 0.3 gives 2.2 and goes on at 0.2. The
            // length check above keeps fmod from dividing by zero, so an empty looping clip ends
            // instead.
            v.position = std::fmod(v.position, length);
            ++it;
        } else if (v.releaseAtEnd) {
            // `v` dangles after this; erase returns the next voice, so the iterator isn't advanced
            // again.
            it = voices_.erase(it);
        } else {
            v.state = VoiceState::Stopped;
            v.position = 0.0;
            ++it;
        }
    }
}

}  // namespace engine
