#pragma once
// A music file the player brings, read whole through libsndfile (WAV, FLAC,
// OGG Vorbis, MP3): its samples, its rate and the title and artist of its tags.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tempolane::importer {

struct DecodedAudio {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1..1
    std::string title, artist;   // from the tags; empty when the file has none

    size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0; }
    std::vector<float> Mono() const;
};

// Shortest and longest songs a level is made of.
inline constexpr double kMinSeconds = 30;
inline constexpr double kMaxSeconds = 20 * 60;

// The decoded file, or nothing with `why` saying what is wrong with it (not a
// regular file, unreadable, empty, not audio, truncated, too short or too long).
std::optional<DecodedAudio> ReadAudioFile(const std::filesystem::path& file, std::string& why);

}  // namespace tempolane::importer
