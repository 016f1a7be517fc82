#include "engine/render/texture.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {

std::optional<Color> AverageColor(const Texture& texture) {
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
    for (size_t i = 0; i < texture.pixels.size(); ++i) sums[i % 4] += texture.pixels[i];
    auto mean = [&](int channel) {
        return static_cast<float>(static_cast<double>(sums[channel]) / (255.0 * count));
    };
    return Color{mean(0), mean(1), mean(2), mean(3)};
}

}  // namespace engine
