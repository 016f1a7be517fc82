#pragma once
// Writes an RGBA8 image (rows top to bottom) as a PNG file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tempolane {

// False with `reason` set when the image is empty, the path is not a regular
// file or a new one (a FIFO is refused at once), or any write or the close fails.
bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width,
              int height, std::string& reason);

}  // namespace tempolane
