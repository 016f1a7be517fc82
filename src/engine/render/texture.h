#pragma once
// A decoded image: RGBA, 8 bits a channel, rows top to bottom. A renderer
// uploads it on first use and keeps its handle in `gpuHandle`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {

struct Texture {
    std::string name;  // the address it was loaded from
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes
    mutable uint32_t gpuHandle = 0;
};

// A sprite is a rectangle of a texture (the whole texture unless set otherwise).
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    float x = 0, y = 0, width = 0, height = 0;  // in pixels of the texture
    float pixelsPerUnit = 100.0f;               // its size in the world: pixels / this
    // Nine-slice borders in texture pixels (left, bottom, right, top): the
    // corners keep their size and the edges and middle stretch. Zero draws
    // the sprite stretched whole.
    Vec4 border{0.0f};
};

// The widest and tallest image decoded; larger ones are refused before decoding.
inline constexpr int kMaxImageSide = 4096;

// Decodes PNG, JPEG and the other formats stb_image reads into RGBA8. Null,
// with an error line naming `name`, for data it cannot decode or an image
// wider or taller than kMaxImageSide.
std::shared_ptr<Texture> DecodeImage(std::string_view bytes, const std::string& name);
// A sprite covering the whole texture (null for a null texture).
std::shared_ptr<Sprite> WholeSprite(std::shared_ptr<Texture> texture);

// The mean colour of every pixel (0..1 a channel), or nothing (with a
// warning) when the pixels do not match the size.
std::optional<Color> AverageColor(const Texture& texture);

}  // namespace engine
