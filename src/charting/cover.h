#pragma once
// Song covers: 512×512 pictures drawn from a song's colours and motif
// (gradient sky, a motif, a glow and a vignette; no text). The shipped songs
// and the player's imported ones share this look.

#include <cstdint>
#include <string>
#include <vector>

namespace tempolane::charting {

inline constexpr int kCoverSize = 512;

enum class Motif { Sun, Waves, Stars, Grid, Diamonds, Rings, Mountains, Comet };
inline constexpr int kMotifCount = 8;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// What a cover is drawn from; the seed places the stars.
struct CoverLook {
    Rgb top, bottom, accent;
    Motif motif = Motif::Sun;
    uint64_t seed = 1;
};

// RGB pixels, row by row.
std::vector<uint8_t> DrawCover(const CoverLook& look);
// RGB pixels as the bytes of a JPEG file (quality 90); empty on a failure.
std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int size);
// Writes RGB pixels as a JPEG file; false when it could not be written.
bool WriteJpeg(const std::string& path, const std::vector<uint8_t>& rgb, int size);

}  // namespace tempolane::charting
