#pragma once
#include "engine/audio/audio_backend.h"
namespace engine {
class NullAudioBackend final : public AudioBackend {
public:
    void Update(float) override {}
};
}  // namespace engine
