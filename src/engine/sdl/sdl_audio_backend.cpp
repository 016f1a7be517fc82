#include "engine/sdl/sdl_audio_backend.h"

#include "engine/log/log.h"

namespace engine {

std::unique_ptr<AudioBackend> OpenSdlAudio() {
    Log::Warning("OpenSdlAudio: the SDL audio device is not built yet; playing silently");
    return nullptr;
}

}  // namespace engine
