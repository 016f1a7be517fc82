#pragma once
// An image: RGBA, 8 bits a channel, rows top to bottom. A renderer uploads it
// on first use and keeps its handle in `gpuHandle`.
//
// A texture from the asset catalog knows its size from the file's header at
// once; its pixels are decoded off the main thread only when something draws,
// and the CPU copy goes once a device has uploaded it. `reload` decodes the
// file again when a device needs the pixels once more. Textures made in
// memory have no `reload` and keep their pixels.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/math.h"

namespace engine {

struct Texture {
    Texture() = default;
    Texture(std::string name, int width, int height, std::vector<uint8_t> pixels)
        : name(std::move(name)), width(width), height(height), pixels(std::move(pixels)) {}

    std::string name;  // the address it was loaded from
    int width = 0;
    int height = 0;
    // width * height * 4 bytes while in memory. The CPU copy comes and goes;
    // the image never changes, so a const texture may load or drop it.
    mutable std::vector<uint8_t> pixels;
    mutable uint32_t gpuHandle = 0;
    // Starts decoding the pixels again (main thread); they arrive through
    // AcceptPixels at a later drain. Empty for a texture made in memory.
    std::function<void()> reload;
    // The mean colour, kept from the decode so that it outlives the pixels.
    mutable std::optional<Color> averageColor;
    mutable bool reloading = false;
    // The file's pixels could not be decoded (or no longer match the header):
    // it is never asked for again.
    mutable bool undecodable = false;

    bool hasPixels() const;
    bool CanReload() const { return static_cast<bool>(reload); }
    // Asks for the pixels when they are not in memory, once until they arrive.
    // Nothing for a texture made in memory or one that cannot be decoded.
    void RequestPixels() const;
    // Lets the CPU copy go when the texture can decode it again.
    void ReleasePixels() const;
    // Takes a decode's result: pixels that match the size, or nothing for a
    // failed decode (then the texture stays undecodable, with an error line).
    void AcceptPixels(std::vector<uint8_t> decoded, std::optional<Color> average) const;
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

// A texture with the size the header names and no pixels yet. Only PNG and
// JPEG files are read, told by their signature; anything else, a header that
// cannot be read or an image wider or taller than kMaxImageSide gives null
// with an error line naming `name`, before any decoder runs.
std::shared_ptr<Texture> ReadImageHeader(std::string_view bytes, const std::string& name);
// The header checks above, then the pixels decoded to RGBA8. Null, with an
// error line, for anything that fails.
std::shared_ptr<Texture> DecodeImage(std::string_view bytes, const std::string& name);
// A sprite covering the whole texture (null for a null texture).
std::shared_ptr<Sprite> WholeSprite(std::shared_ptr<Texture> texture);

// The mean colour of every pixel (0..1 a channel): the one kept from the
// decode, else computed from the pixels. Nothing for a texture whose pixels
// were never decoded, and nothing with a warning when the pixels do not
// match the size.
std::optional<Color> AverageColor(const Texture& texture);

}  // namespace engine
