#pragma once
// Plays sound from a scene object: one main clip that can be played, paused,
// resumed, stopped, looped and sought, plus fire-and-forget one-shots that
// overlap it. The voices live in the engine's audio backend, which is also the
// clock for time(); a disabled or destroyed source goes silent.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

class ComponentRegistry;

class AudioSource : public ComponentOf<AudioSource> {
  public:
    AudioSource() = default;
    // A copy carries the settings, not the voices: it starts silent.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops the one that is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    // A catalog address ("Assets/...") loaded when the source wakes; the
    // clip arrives a few frames later (and plays then, with playOnAwake).
    const std::string& clipAddress() const { return clipAddress_; }
    void SetClipAddress(std::string address) { clipAddress_ = std::move(address); }

    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }
    // Clamped to 0..1; also scales the one-shots that are playing.
    void SetVolume(float volume);
    // Plays the clip each time the source becomes active and enabled (on by default).
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // From the start, also when already playing or paused. While the clip of
    // its address is still loading, it plays once the clip arrives.
    void Play();
    // Pause, UnPause and Stop act on the main clip; one-shots play on.
    void Pause();
    // Resumes a paused clip where it was; does nothing otherwise.
    void UnPause();
    // Halts and rewinds to the start.
    void Stop();
    bool isPlaying() const;
    // Position in the main clip in seconds, as the backend reports it.
    double time() const;
    // Moves the main clip (playing or paused) to `seconds`, within its length.
    void SetTime(double seconds);

    // Plays `clip` once over whatever else plays, at volume() * volumeScale.
    // Returns its voice (0 when refused); it frees itself at the clip's end.
    VoiceId PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Room for `shots` one-shots at once, here and in the backend's voices.
    void ReserveOneShots(size_t shots);

    // The backend voice of the main clip (0 before the first Play).
    VoiceId voice() const { return voice_; }

    // Template fields: "loop", "volume", "playOnAwake" and an optional "clip" address.
    void Describe(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { ReleaseVoices(); }
    void OnDestroy() override { ReleaseVoices(); }

  private:
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };

    AudioBackend* backend() const;
    // The backend when this source may make sound now; logs why not otherwise.
    AudioBackend* PlayableBackend(std::string_view operation) const;
    void ReleaseVoices();
    void LoadClipFromAddress();

    std::shared_ptr<AudioClip> clip_;
    std::string clipAddress_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool playOnAwake_ = true;
    VoiceId voice_ = 0;
    std::vector<OneShot> oneShots_;
    // The clip of clipAddress_ is on its way; a Play meanwhile waits for it.
    bool clipLoading_ = false;
    bool playWhenLoaded_ = false;
};

// Registers "AudioSource" for templates.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
