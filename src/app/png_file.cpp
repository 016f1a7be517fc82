/*
 * Checks that the pixel buffer covers the whole image, then has stb encode and write it.
 */
#include "app/png_file.h"

#include <stb/stb_image_write.h>

namespace tempolane {

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width,
              int height) {
    // The cast comes first so the product is computed in size_t, not int. A 2x2 image needs 16
    // bytes; a longer buffer is accepted.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return false;
    return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace tempolane
