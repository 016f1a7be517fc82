#pragma once
// The silent backend for tests and headless runs: it mixes nothing, but keeps
// every voice's position moving with game time, so code above it sees songs
// play, end and loop exactly as with sound on.

#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
  public:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        VoiceState state = VoiceState::Stopped;
        double position = 0.0;
        float volume = 1.0f;
        bool loop = false;
        bool releaseAtEnd = false;
    };

    VoiceId CreateVoice(std::shared_ptr<const AudioClip> clip, bool releaseAtEnd = false) override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    VoiceState State(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetLoop(VoiceId voice, bool loop) override;
    double Position(VoiceId voice) const override;
    void Seek(VoiceId voice, double seconds) override;
    void SetMasterVolume(float volume) override;
    float masterVolume() const override { return masterVolume_; }
    void ReserveVoices(size_t voices) override { voices_.reserve(voices); }
    size_t voiceCount() const override { return voices_.size(); }
    void Update(float dt) override;

    // What a voice was told, for tests; null for an unknown id.
    const Voice* voice(VoiceId id) const;

  private:
    Voice* Find(VoiceId id);

    // Ordered by id (ids only grow), so voices advance in creation order every
    // run; a vector keeps its room, so a one-shot allocates nothing once warm.
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    float masterVolume_ = 1.0f;
};

}  // namespace engine
