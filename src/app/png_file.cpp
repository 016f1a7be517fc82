/*
 * Checks an RGBA image, encodes it as PNG into a string and writes that string to a file.
 */
#include "app/png_file.h"

#include <stb/stb_image_write.h>

#include "engine/fs/regular_file.h"

namespace tempolane {
namespace {

// Appends to what is there, so the encoder may deliver its output in several pieces.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width,
              int height, std::string& reason) {
    // The product is computed as size_t, since an int could overflow; 540x960 needs 2073600 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        reason = "no image";
        return false;
    }
    // Encoded in memory first, so the file is opened only to be written whole.
    std::string encoded;
    if (!stbi_write_png_to_func(Append, &encoded, width, height, 4, rgba.data(), width * 4)) {
        reason = "the image could not be encoded";
        return false;
    }
    return engine::WriteRegularFile(file, encoded, reason);
}

}  // namespace tempolane
