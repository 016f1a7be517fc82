#pragma once
// Writes an RGBA8 image (rows top to bottom) as a PNG file.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tempolane {

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width,
              int height);

}  // namespace tempolane
