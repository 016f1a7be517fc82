/*
 * Turns calls on a scene object into commands to the scene's AudioBackend, keeping only settings
 * and voice ids here. The main clip has one voice, made by the first Play and reused until the
 * clip changes or the source is disabled; one-shots get voices of their own, tracked so that
 * volume changes and ReleaseVoices reach them. Settings are stored first and passed on if a voice
 * exists, so they may be set before playback. A clip known by address is requested in Awake, and
 * the load callback starts it if playback was wanted.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/log/log.h"
#include "engine/scene/asset_resolver.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

std::string Named(const AudioSource& source) {
    return "AudioSource on '" + (source.gameObject() ? source.gameObject()->name() : "?") + "'";
}

}  // namespace

// The voice ids stay behind because two sources holding one id would steer and destroy each
// other's voice. The clip itself is shared, not duplicated.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip_(other.clip_),
      clipAddress_(other.clipAddress_),
      loop_(other.loop_),
      volume_(other.volume_),
      playOnAwake_(other.playOnAwake_) {}

AudioBackend* AudioSource::backend() const {
    return gameObject() ? scene().Get<AudioBackend>() : nullptr;
}

AudioBackend* AudioSource::PlayableBackend(std::string_view operation) const {
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string(operation) + ": " + Named(*this) +
                     " is disabled or inactive; enable it before playing");
        return nullptr;
    }
    AudioBackend* audio = backend();
    if (!audio)
        Log::Warning(std::string(operation) + ": " + Named(*this) +
                     " is in a scene without an engine; nothing plays");
    return audio;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // A voice is bound to the clip it was created with, so the next Play has to make a new one.
    if (AudioBackend* audio = backend(); audio && voice_ != 0) audio->DestroyVoice(voice_);
    voice_ = 0;
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (AudioBackend* audio = backend(); audio && voice_ != 0) audio->SetLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume) {
    // std::clamp passes NaN through, so it has to be caught before Clamp01.
    if (std::isnan(volume)) {
        Log::Warning("SetVolume: " + Named(*this) + " was given NaN; the volume stays " +
                     std::to_string(volume_));
        return;
    }
    volume_ = Clamp01(volume);
    AudioBackend* audio = backend();
    if (!audio) return;
    if (voice_ != 0) audio->SetVolume(voice_, volume_);
    for (const OneShot& shot : oneShots_) audio->SetVolume(shot.voice, volume_ * shot.volumeScale);
}

void AudioSource::Play() {
    // Only the wish is recorded here; whether the source is active is checked when the clip
    // arrives.
    if (!clip_ && clipLoading_) {
        playWhenLoaded_ = true;
        return;
    }
    if (!clip_) {
        Log::Warning("Play: " + Named(*this) + " has no clip");
        return;
    }
    AudioBackend* audio = PlayableBackend("Play");
    if (!audio) return;
    if (voice_ == 0) {
        voice_ = audio->CreateVoice(clip_);
        audio->SetVolume(voice_, volume_);
        audio->SetLoop(voice_, loop_);
    }
    // Play alone would resume from the current position; the Stop rewinds a playing or paused
    // voice to 0 first.
    audio->Stop(voice_);
    audio->Play(voice_);
}

void AudioSource::Pause() {
    // Needs no check for voice 0, since State reports Stopped for an unknown id.
    if (AudioBackend* audio = backend(); audio && audio->State(voice_) == VoiceState::Playing)
        audio->Pause(voice_);
}

void AudioSource::UnPause() {
    if (AudioBackend* audio = backend(); audio && audio->State(voice_) == VoiceState::Paused)
        audio->Play(voice_);
}

void AudioSource::Stop() {
    playWhenLoaded_ = false;
    if (AudioBackend* audio = backend(); audio && voice_ != 0) audio->Stop(voice_);
}

bool AudioSource::isPlaying() const {
    AudioBackend* audio = backend();
    return audio && audio->State(voice_) == VoiceState::Playing;
}

double AudioSource::time() const {
    AudioBackend* audio = backend();
    return audio && voice_ != 0 ? audio->Position(voice_) : 0.0;
}

void AudioSource::SetTime(double seconds) {
    AudioBackend* audio = backend();
    if (!audio || voice_ == 0 || !clip_) {
        Log::Warning("SetTime: " + Named(*this) + " has no clip playing; call Play first");
        return;
    }
    double length = static_cast<double>(clip_->frames()) / std::max(clip_->sampleRate, 1);
    // Written as a negated range test so that NaN also lands here. With 441000 frames at 44100 Hz
    // the length is 10 s: 12 becomes 10, -1 becomes 0 and NaN becomes 0.
    if (!(seconds >= 0.0 && seconds <= length)) {
        Log::Warning("SetTime: " + std::to_string(seconds) + " s lies outside '" + clip_->name +
                     "' (" + std::to_string(length) + " s); clamped");
        seconds = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, length);
    }
    audio->Seek(voice_, seconds);
}

VoiceId AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("PlayOneShot: " + Named(*this) + " was given no clip");
        return 0;
    }
    AudioBackend* audio = PlayableBackend("PlayOneShot");
    if (!audio) return 0;
    // Shots that have ended freed themselves; forget them so the list stays short.
    std::erase_if(oneShots_, [audio](const OneShot& shot) {
        // Ids are never reused, so a freed shot's id reads as Stopped and cannot match a newer
        // voice.
        return audio->State(shot.voice) == VoiceState::Stopped;
    });
    float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    VoiceId shot = audio->CreateVoice(std::move(clip), true);
    audio->SetVolume(shot, volume_ * scale);
    audio->Play(shot);
    // The scale is kept apart from the volume so SetVolume can recompute the product: scale 0.8
    // gives 0.4 at volume 0.5, then 0.2 at volume 0.25.
    oneShots_.push_back({shot, scale});
    return shot;
}

void AudioSource::ReserveOneShots(size_t shots) {
    oneShots_.reserve(shots);
    // The backend takes a total, so voices already alive are added: 3 alive and 8 shots ask for
    // 11.
    if (AudioBackend* audio = backend()) audio->ReserveVoices(audio->voiceCount() + shots);
}

void AudioSource::ReleaseVoices() {
    playWhenLoaded_ = false;
    AudioBackend* audio = backend();
    if (audio) {
        if (voice_ != 0) audio->DestroyVoice(voice_);
        for (const OneShot& shot : oneShots_) audio->DestroyVoice(shot.voice);
    }
    // Ids are forgotten even without a backend; after re-enabling, Play creates a fresh voice that
    // starts at 0.
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::Describe(FieldVisitor& v) {
    v.Field("loop", loop_, [this](bool loop) { SetLoop(loop); });
    v.Field("volume", volume_, [this](float volume) { SetVolume(volume); });
    v.Field("playOnAwake", playOnAwake_);
    v.Field("clip", clipAddress_);
}

void AudioSource::Awake() {
    if (!clip_ && !clipAddress_.empty()) LoadClipFromAddress();
}

void AudioSource::OnEnable() {
    // With a clip still loading this does nothing, and the load callback plays it instead.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::LoadClipFromAddress() {
    AssetResolver* assets = scene().Get<AssetResolver>();
    if (!assets) return;
    clipLoading_ = true;
    // The callback may outlive the source, so it holds a Ref and checks it before touching any
    // member.
    assets->Load<AudioClip>(clipAddress_, [self = Ref<AudioSource>(this)](
                                              std::shared_ptr<AudioClip> clip) {
        AudioSource* source = self.get();
        if (!source) return;
        // Read before the flags are cleared below, or a Play made during loading would be lost.
        const bool play = source->playOnAwake_ || source->playWhenLoaded_;
        source->clipLoading_ = false;
        source->playWhenLoaded_ = false;
        // A clip set by SetClip during the load wins over the loaded one.
        if (!clip || source->clip_) return;
        source->SetClip(std::move(clip));
        if (play && source->isActiveAndEnabled()) source->Play();
    });
}

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
}

}  // namespace engine
