/*
 * Checks and decodes image files and manages the CPU copy of a texture's pixels. ReadImageHeader
 * yields a texture with a size and no pixels; DecodeImage runs it first and then fills them in.
 * For a texture that can reload, RequestPixels starts a decode, AcceptPixels takes the result and
 * ReleasePixels frees it, while `reloading` and `undecodable` keep requests from repeating.
 * Decoded pixels are accepted only if they match the size from the header.
 */
#include "engine/render/texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>

#include "engine/log/log.h"

namespace engine {
namespace {

// Four bytes a pixel: 3x2 gives 24. Negative sides count as 0, and the sides are widened first so
// that the product is not computed in int.
size_t ByteCount(int width, int height) {
    return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
}

// The formats the game ships. Other formats stb_image knows are refused
// before it sees them: some of its loaders allocate what a header claims
// before they fail.
bool IsPngOrJpeg(std::string_view bytes) {
    constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    constexpr std::string_view kJpeg("\xff\xd8\xff", 3);
    return bytes.starts_with(kPng) || bytes.starts_with(kJpeg);
}

void CannotDecode(const std::string& name, const std::string& why) {
    Log::Error("cannot decode image " + name + ": " + why);
}

}  // namespace

// A texture with a zero side needs 0 bytes, yet counts as having no pixels.
bool Texture::hasPixels() const {
    return !pixels.empty() && pixels.size() == ByteCount(width, height);
}

void Texture::RequestPixels() const {
    if (!reload || reloading || undecodable || hasPixels()) return;
    // Set before the call, so that a result delivered inside reload() would still leave the flag
    // cleared.
    reloading = true;
    reload();
}

void Texture::ReleasePixels() const {
    if (!reload) return;
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels);
}

void Texture::AcceptPixels(std::vector<uint8_t> decoded, std::optional<Color> average) const {
    reloading = false;
    // An empty result is a failed decode and logs nothing here; a wrong size does. Either way the
    // texture becomes undecodable, and later requests return at once.
    if (decoded.empty() || decoded.size() != ByteCount(width, height)) {
        if (!decoded.empty())
            Log::Error("cannot decode image " + name + ": the file no longer has the size " +
                       std::to_string(width) + "x" + std::to_string(height) + " it had");
        undecodable = true;
        return;
    }
    pixels = std::move(decoded);
    if (average) averageColor = average;
}

std::shared_ptr<Texture> ReadImageHeader(std::string_view bytes, const std::string& name) {
    // stb_image takes the length as an int, so the casts below rely on this limit.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        CannotDecode(name, bytes.empty() ? "no data" : "too large");
        return nullptr;
    }
    if (!IsPngOrJpeg(bytes)) {
        CannotDecode(name, "it is not a PNG or JPEG file");
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                               static_cast<int>(bytes.size()), &width, &height, &channels) ||
        width <= 0 || height <= 0) {
        const char* reason = stbi_failure_reason();
        CannotDecode(name, reason ? reason : "its header cannot be read");
        return nullptr;
    }
    // The header alone names the size; a small file can claim a huge image.
    if (width > kMaxImageSide || height > kMaxImageSide) {
        CannotDecode(name, "it is " + std::to_string(width) + "x" + std::to_string(height) +
                               " pixels, larger than " + std::to_string(kMaxImageSide) + "x" +
                               std::to_string(kMaxImageSide));
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    return texture;
}

std::shared_ptr<Texture> DecodeImage(std::string_view bytes, const std::string& name) {
    std::shared_ptr<Texture> texture = ReadImageHeader(bytes, name);
    if (!texture) return nullptr;
    int width = 0, height = 0, channels = 0;
    // The last argument asks for 4 channels whatever the file holds, as ByteCount assumes;
    // `channels` only reports the file's own number.
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels || width != texture->width || height != texture->height) {
        const char* reason = stbi_failure_reason();
        CannotDecode(name, pixels ? "its size differs from its header"
                                  : (reason ? reason : "unknown format"));
        // Also reached with null, which stbi_image_free accepts.
        stbi_image_free(pixels);
        return nullptr;
    }
    texture->pixels.assign(pixels, pixels + ByteCount(width, height));
    stbi_image_free(pixels);
    return texture;
}

std::shared_ptr<Sprite> WholeSprite(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = texture->name;
    sprite->width = static_cast<float>(texture->width);
    sprite->height = static_cast<float>(texture->height);
    // Moved last, because the name and size are read through it.
    sprite->texture = std::move(texture);
    return sprite;
}

std::optional<Color> AverageColor(const Texture& texture) {
    if (texture.averageColor) return texture.averageColor;
    // Never decoded: nothing that draws asked for it.
    if (texture.pixels.empty() && texture.CanReload()) return std::nullopt;
    const size_t count = ByteCount(texture.width, texture.height) / 4;
    // Keeps the division below from a zero count, and the loop from reading past a buffer of the
    // wrong size.
    if (count == 0 || !texture.hasPixels()) {
        Log::Warning("Texture '" + texture.name + "' has " + std::to_string(texture.pixels.size()) +
                     " bytes for " + std::to_string(texture.width) + "x" +
                     std::to_string(texture.height) + " pixels; it has no average colour");
        return std::nullopt;
    }
    // Sums of 8-bit values fit a 64-bit integer for any texture that fits memory.
    uint64_t sums[4] = {0, 0, 0, 0};
    const uint8_t* p = texture.pixels.data();
    for (size_t i = 0; i < count; ++i, p += 4) {
        sums[0] += p[0];
        sums[1] += p[1];
        sums[2] += p[2];
        sums[3] += p[3];
    }
    auto mean = [&](int channel) {
        // For two pixels with red 255 and 0 the sum is 255, and 255 / (255 * 2) gives 0.5.
        return static_cast<float>(static_cast<double>(sums[channel]) / (255.0 * count));
    };
    return Color{mean(0), mean(1), mean(2), mean(3)};
}

}  // namespace engine
