/*
 * Keeps voices as plain records and lets time pass only in Update, without a lock. Every other
 * call takes effect at once, with no fade. Lookups go through `voice`, a binary search that needs
 * the vector sorted by id: new ids are appended in rising order, and erasing or compacting keeps
 * that order. A pointer from `voice` or Find holds only until voices are added or removed.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

double Length(const AudioClip& clip) {
    return clip.sampleRate > 0 ? static_cast<double>(clip.frames()) / clip.sampleRate : 0.0;
}

// Moves a voice on by `dt`; true when it reached its end and is to be released.
bool PlaysOn(NullAudioBackend::Voice& v, float dt) {
    if (v.state != VoiceState::Playing) return false;
    double length = Length(*v.clip);
    v.position += dt;
    if (v.position < length) return false;
    // The overshoot carries into the next round: 1.95 s plus 0.1 s in a 2 s clip goes on at 0.05
    // s. A clip of zero length ends even when looping, since fmod by zero gives NaN.
    if (v.loop && length > 0.0) {
        v.position = std::fmod(v.position, length);
        return false;
    }
    if (v.releaseAtEnd) return true;
    v.state = VoiceState::Stopped;
    v.position = 0.0;
    return false;
}

float Clamp01(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

VoiceId NullAudioBackend::CreateVoice(std::shared_ptr<const AudioClip> clip, bool releaseAtEnd) {
    if (!clip) return 0;
    VoiceId id = nextId_++;
    Voice& voice = voices_.emplace_back();
    voice.id = id;
    voice.clip = std::move(clip);
    voice.releaseAtEnd = releaseAtEnd;
    return id;
}

void NullAudioBackend::DestroyVoice(VoiceId id) {
    if (const Voice* v = voice(id)) voices_.erase(voices_.begin() + (v - voices_.data()));
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) {
    return const_cast<Voice*>(std::as_const(*this).voice(id));
}

const NullAudioBackend::Voice* NullAudioBackend::voice(VoiceId id) const {
    auto it = std::lower_bound(voices_.begin(), voices_.end(), id,
                               [](const Voice& v, VoiceId wanted) { return v.id < wanted; });
    // The search stops at the first id not below the wanted one, which is a later voice if the
    // wanted one is gone.
    return it == voices_.end() || it->id != id ? nullptr : &*it;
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
    if (Voice* v = Find(id))
        v->position = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, Length(*v->clip));
}

void NullAudioBackend::SetMasterVolume(float volume) {
    masterVolume_ = Clamp01(volume);
}

void NullAudioBackend::Update(float dt) {
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    size_t kept = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (PlaysOn(voices_[i], dt)) continue;  // released at its end
        // Survivors slide down over released voices: of 1, 2, 3 with 2 released, 3 moves to the
        // second slot and the resize drops the tail.
        if (kept != i) voices_[kept] = std::move(voices_[i]);
        ++kept;
    }
    voices_.resize(kept);
}

}  // namespace engine
