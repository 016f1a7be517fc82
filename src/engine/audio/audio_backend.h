#pragma once
// The contract between audio sources and the device that plays them. A voice
// is one clip playing (or ready to play) on the device; sources create voices
// and steer them through this interface. The backend is the clock: a source
// asks it for the position, so with sound on the device decides what "now"
// is in a song. Called on the main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

// Names one voice of a backend. Ids are never reused, so an id of a voice
// that has ended simply names nothing; 0 never names a voice.
using VoiceId = uint64_t;

enum class VoiceState { Stopped, Playing, Paused };

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // A stopped voice at position 0 with volume 1, not looping (0 for a null
    // clip). A voice made `releaseAtEnd` frees itself when its clip ends: a
    // one-shot that nobody has to clean up.
    virtual VoiceId CreateVoice(std::shared_ptr<const AudioClip> clip,
                                bool releaseAtEnd = false) = 0;
    // Silences and frees the voice; unknown ids are ignored.
    virtual void DestroyVoice(VoiceId voice) = 0;

    // Starts or resumes from the current position.
    virtual void Play(VoiceId voice) = 0;
    // Holds the current position.
    virtual void Pause(VoiceId voice) = 0;
    // Halts and rewinds to 0.
    virtual void Stop(VoiceId voice) = 0;
    // Stopped also for an unknown id. A voice that is not looping stops by
    // itself at the end of its clip and rewinds to 0.
    virtual VoiceState State(VoiceId voice) const = 0;

    // 0..1, multiplied by the master volume on the device.
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // A looping voice wraps to the start at the end of its clip.
    virtual void SetLoop(VoiceId voice, bool loop) = 0;

    // Seconds from the start of the clip (0 for an unknown id). On a device,
    // the sample the listener hears now: what the device has consumed, less
    // its latency.
    virtual double Position(VoiceId voice) const = 0;
    // Moves to `seconds`, which the caller keeps within [0, clip length].
    virtual void Seek(VoiceId voice, double seconds) = 0;

    // The player's volume setting, 0..1, over every voice.
    virtual void SetMasterVolume(float volume) = 0;
    virtual float masterVolume() const = 0;

    // Seconds from a voice starting (or moving) now until its first sample
    // reaches the listener: the device's own latency plus the wait for its next mix.
    // A clock that follows a song starts it this far ahead. 0 when silent.
    virtual double outputLatency() const { return 0.0; }

    // Room for this many voices at once, where the backend lists its voices,
    // so that starting one allocates nothing.
    virtual void ReserveVoices(size_t /*voices*/) {}

    // Voices alive now, one-shots included (for tests and diagnostics).
    virtual size_t voiceCount() const = 0;

    // Once a frame, after LateUpdate, with the scaled frame time.
    virtual void Update(float dt) = 0;
};

}  // namespace engine
