#pragma once
// Audio as the game plays it: either decoded 16-bit PCM (short effects) or a
// streamed MP3 (music), which keeps only its encoded bytes and is decoded in
// small blocks while it plays. Both report the same exact, gapless length, so
// it is right even headless.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;  // decoded clips: frames * channels values
    // Streamed clips: the whole MP3 and its gapless length in frames, found by
    // scanning the frames without decoding them.
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    size_t streamFrames = 0;

    bool streamed() const { return encoded != nullptr; }
    size_t frames() const {
        if (streamed()) return streamFrames;
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f;
    }
};

// Clips at least this long stream; shorter ones are decoded whole. A
// 150-second song would otherwise hold 26 MB of PCM.
inline constexpr double kStreamFromSeconds = 8.0;

// Decodes an MP3 file (gapless: the encoder's delay and padding are removed,
// so time 0 of the clip is time 0 of the song) to 16-bit samples at the
// stream's own rate and channel count. Null, with a logged error, when the
// file cannot be read (also when it is not a regular file or is larger than
// kMaxAudioFileBytes), holds no MP3 audio or is cut short. Safe to call from
// worker threads.
std::shared_ptr<AudioClip> DecodeMp3File(const std::filesystem::path& file);
// Decodes MP3 data held in memory (a download), the same way.
std::shared_ptr<AudioClip> DecodeMp3Memory(const std::vector<uint8_t>& data, std::string name);

// Like the decoders, but a clip of kStreamFromSeconds or more comes back
// streamed: its bytes are kept, and only a scan of its frames runs now.
std::shared_ptr<AudioClip> LoadMp3File(const std::filesystem::path& file);
std::shared_ptr<AudioClip> LoadMp3Memory(std::vector<uint8_t> data, std::string name);

// Decodes a streamed clip block by block, gaplessly, with sample-exact seeks.
// Opening allocates; Read and Seek do not, so they may run on the audio thread.
class Mp3Stream {
  public:
    // Null, with a logged error, when the clip is not streamed or will not open.
    static std::unique_ptr<Mp3Stream> Open(std::shared_ptr<const AudioClip> clip);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Up to `frames` interleaved frames into `out`; fewer only at the end of
    // the clip (or on a broken frame, which then ends the clip).
    size_t Read(int16_t* out, size_t frames);
    // Moves to `frame` from the start of the song; false when that fails.
    bool Seek(size_t frame);
    // The frame the next Read starts at.
    size_t position() const { return position_; }

  private:
    struct State;
    explicit Mp3Stream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    size_t position_ = 0;
};

}  // namespace engine
