#include "engine/sdl/sdl_audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/audio/mixer_backend.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// What SDL's callback reaches; the mixer is set once it exists and before the
// device starts, and cleared only after the device is closed.
struct Sink {
    MixerBackend* mixer = nullptr;
};

void FillBlock(void* user, Uint8* stream, int bytes) {
    auto* sink = static_cast<Sink*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
    if (sink->mixer)
        sink->mixer->Mix(out, frames);
    else
        SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

class SdlAudioBackend final : public MixerBackend {
  public:
    SdlAudioBackend(const SDL_AudioSpec& format, SDL_AudioDeviceID device,
                    std::unique_ptr<Sink> sink)
        : MixerBackend(Settings{format.freq,
                                format.samples,
                                // One block plays while the next is mixed.
                                static_cast<double>(format.samples) / format.freq,
                                {}}),
          device_(device),
          sink_(std::move(sink)) {
        sink_->mixer = this;
        SDL_PauseAudioDevice(device_, 0);
    }
    ~SdlAudioBackend() override {
        // Closing waits for a running callback, so none reaches the mixer after this.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

  private:
    SDL_AudioDeviceID device_;
    std::unique_ptr<Sink> sink_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudio(const SdlAudioSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("OpenSdlAudio: no sound, SDL audio does not start: ") +
                     SDL_GetError());
        return nullptr;
    }
    auto sink = std::make_unique<Sink>();
    SDL_AudioSpec want{};
    want.freq = settings.rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(settings.blockFrames, 64, 8192));
    want.callback = FillBlock;
    want.userdata = sink.get();
    SDL_AudioSpec have{};
    // SDL converts format, channels and the block; the mixer resamples. A block
    // size change is not allowed: some drivers round the block up (480 to 512)
    // but size SDL's buffer for the block asked, and then the callback is told
    // more bytes than the buffer holds. With the change refused, SDL streams
    // between its block and ours, and every callback gets exactly the block asked.
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0 || have.freq <= 0 || have.samples == 0) {
        Log::Warning(std::string("OpenSdlAudio: no sound, no output device opens: ") +
                     SDL_GetError());
        if (device != 0) SDL_CloseAudioDevice(device);
        // SDL's audio stays up until the process ends: quitting it now would join
        // the ALSA hot-plug thread, which sleeps in 100 ms steps, on the main thread.
        return nullptr;
    }
    Log::Info("OpenSdlAudio: " + std::string(SDL_GetCurrentAudioDriver()) + " at " +
              std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) +
              " frames a block");
    return std::make_unique<SdlAudioBackend>(have, device, std::move(sink));
}

}  // namespace engine
