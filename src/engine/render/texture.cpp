/*
 * Turns encoded image bytes into RGBA8 textures, wraps a texture in a sprite that covers it, and
 * averages a texture's pixels into one colour. Failures are logged and come back as null or an
 * empty optional, so callers must test the result; WholeSprite passes a null texture on as null
 * without logging.
 */
#include "engine/render/texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>

#include "engine/log/log.h"

namespace engine {

std::shared_ptr<Texture> DecodeImage(std::string_view bytes, const std::string& name) {
    // stb_image takes the length as an int, so more than INT_MAX bytes could not be passed on
    // correctly.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        Log::Error("cannot decode image " + name + ": " +
                   (bytes.empty() ? "no data" : "too large"));
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image deliver four channels whatever the file holds; `channels`
    // receives the file's own count and is not used.
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        Log::Error("cannot decode image " + name + ": " + (reason ? reason : "unknown format"));
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    // Widening width first keeps the whole product in size_t, where int could overflow. The bytes
    // are copied, so stb_image's buffer can be freed right after.
    texture->pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return texture;
}

std::shared_ptr<Sprite> WholeSprite(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = texture->name;
    sprite->width = static_cast<float>(texture->width);
    sprite->height = static_cast<float>(texture->height);
    sprite->texture = std::move(texture);
    return sprite;
}

std::optional<Color> AverageColor(const Texture& texture) {
    // Negative sides clamp to 0, so they end in the warning below instead of wrapping to a huge
    // count.
    const size_t count = static_cast<size_t>(std::max(texture.width, 0)) *
                         static_cast<size_t>(std::max(texture.height, 0));
    if (count == 0 || texture.pixels.size() != count * 4) {
        Log::Warning("Texture '" + texture.name + "' has " + std::to_string(texture.pixels.size()) +
                     " bytes for " + std::to_string(texture.width) + "x" +
                     std::to_string(texture.height) + " pixels; it has no average colour");
        return std::nullopt;
    }
    // Sums of 8-bit values fit a 64-bit integer for any texture that fits memory.
    uint64_t sums[4] = {0, 0, 0, 0};
    // The size check above guarantees whole pixels, so i % 4 is the channel: byte 5 is the green
    // of the second pixel.
    for (size_t i = 0; i < texture.pixels.size(); ++i) sums[i % 4] += texture.pixels[i];
    auto mean = [&](int channel) {
        // Dividing by 255 and the pixel count gives 0 to 1: two pixels with red 255 and 0 give 255
        // / 510 = 0.5.
        return static_cast<float>(static_cast<double>(sums[channel]) / (255.0 * count));
    };
    return Color{mean(0), mean(1), mean(2), mean(3)};
}

}  // namespace engine
