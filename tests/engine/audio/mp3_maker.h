#pragma once
// Makes real MP3 data inside a test with libmp3lame, so decode tests need no
// checked-in audio and know exactly what the song holds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace enginetest {

// Encodes interleaved 16-bit PCM (1 or 2 channels) at a constant bit rate,
// with the LAME Info tag that carries the encoder delay and padding.
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& interleaved, int sampleRate,
                               int channels, int kbps = 320);

// Silence with one sharp click starting exactly at `clickFrame`.
std::vector<int16_t> ClickTrack(int frames, int channels, int clickFrame);

// A folder of its own under the system temp folder, removed on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

  private:
    std::filesystem::path path_;
};

}  // namespace enginetest
