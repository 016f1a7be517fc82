#pragma once
// Decoded audio: interleaved 16-bit PCM with its rate and channel count.
// The length comes from the decoded samples, so it is right even headless.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;  // frames * channels values

    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f;
    }
};

// Decodes an MP3 file (gapless: the encoder's delay and padding are removed,
// so time 0 of the clip is time 0 of the song) to 16-bit samples at the
// stream's own rate and channel count. Null, with a logged error, when the
// file cannot be read (also when it is not a regular file or is larger than
// kMaxAudioFileBytes), holds no MP3 audio or is cut short. Safe to call from
// worker threads.
std::shared_ptr<AudioClip> DecodeMp3File(const std::filesystem::path& file);
// Decodes MP3 data held in memory (a download), the same way.
std::shared_ptr<AudioClip> DecodeMp3Memory(const std::vector<uint8_t>& data, std::string name);

}  // namespace engine
