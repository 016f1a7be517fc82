#pragma once
// Song covers: 512×512 pictures drawn from the song's colours and motif
// (gradient sky, a motif, a glow and a vignette; no text).

#include <cstdint>
#include <string>
#include <vector>

#include "catalog.h"

namespace tempolane::content {

inline constexpr int kCoverSize = 512;

// RGB pixels, row by row.
std::vector<uint8_t> DrawCover(const SongPlan& plan);
// Writes RGB pixels as a JPEG file; false when it could not be written.
bool WriteJpeg(const std::string& path, const std::vector<uint8_t>& rgb, int size);

}  // namespace tempolane::content
