#pragma once
// The mixing half of a sound device: every voice of the backend contract is
// mixed into interleaved float stereo at the device's rate. Start, stop,
// pause, resume, seeks and volume jumps ramp over a few milliseconds, so
// nothing clicks. Streamed clips decode in small blocks as they mix.
//
// The main thread steers voices; the device's thread calls Mix. Both take one
// short lock (a mix of a block lasts well under a millisecond), and Mix never
// allocates: voices, streams and their buffers are made on the main thread,
// and voices that ended are freed there in Update. A streamed song whose data
// breaks off before its end plays silence from there, and Update logs it once.
//
// A voice's position is the sample the listener hears now: each mix records
// where every voice stood at the start and end of the block; the times of the
// mixes feed a DeviceClock, whose smooth line from the steady clock to output
// frames places a query between mixes, and the device's latency is taken off.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/device_clock.h"

namespace engine {

class MixerBackend : public AudioBackend {
  public:
    struct Settings {
        int outputRate = 48000;
        // Frames of one mix block (the device's buffer).
        size_t blockFrames = 512;
        // Seconds between a mix and its first sample being heard.
        double deviceLatency = 0.0;
        // Steady seconds; the system's steady clock when empty.
        std::function<double()> clock;
    };
    // Start, stop, pause, resume and volume changes ramp over this.
    static constexpr double kRampSeconds = 0.004;

    explicit MixerBackend(Settings settings);
    ~MixerBackend() override;

    // Fills `frames` interleaved stereo frames (the device's thread).
    void Mix(float* out, size_t frames);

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
    float masterVolume() const override;
    size_t voiceCount() const override;
    void Update(float dt) override;
    double outputLatency() const override;

    // Seconds of output the listener has heard since the first mix (for tests
    // and diagnostics): frame k of the output is heard at heardSeconds() == k / rate.
    double heardSeconds() const;
    int outputRate() const { return settings_.outputRate; }

  private:
    struct Voice;
    Voice* Find(VoiceId id) const;
    double Now() const;
    double HeardFrame() const;
    void MixVoice(Voice& voice, float* out, size_t frames);
    // Frees the voices that ended (the caller holds the lock and frees them after it).
    void Collect(std::vector<std::unique_ptr<Voice>>& gone);
    static std::string BrokeOffText(const Voice& voice);

    Settings settings_;
    mutable std::mutex mutex_;
    std::map<VoiceId, std::unique_ptr<Voice>> voices_;
    VoiceId nextId_ = 1;
    float master_ = 1.0f;
    float rampStep_ = 1.0f;
    int64_t mixedFrames_ = 0;  // output frames mixed so far
    int64_t lastMixStart_ = 0;
    double lastMixTime_ = 0.0;
    bool mixed_ = false;
    DeviceClock deviceClock_;
};

}  // namespace engine
