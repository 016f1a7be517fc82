#pragma once
// Sound through SDL2: opens the default output device and mixes every voice
// on SDL's audio thread. Music clips stream (decoded in small blocks while
// they play); the position of a voice is what the device has really played,
// minus the output latency it reports.

#include <memory>

#include "engine/audio/audio_backend.h"

namespace engine {

struct SdlAudioSettings {
    int rate = 48000;
#ifdef __EMSCRIPTEN__
    // The browser asks for sound on the page's own thread, between frames: a
    // block of some 43 ms (two are queued) rides over a slow frame that would
    // break 10 ms blocks up. The level clock takes the longer latency off.
    int blockFrames = 2048;
#else
    // Frames of one mix block: 10 ms, short enough for a tight beat, long
    // enough not to starve. The device may choose another size.
    int blockFrames = 480;
#endif
};

// Null, with one log line, when SDL's audio cannot start or no output device
// opens; the caller then keeps the null backend.
std::unique_ptr<AudioBackend> OpenSdlAudio(const SdlAudioSettings& settings = {});

}  // namespace engine
