#pragma once
// Helpers for the render tests: a fresh temp folder of real PNG files, and a
// texture loader that decodes them the way the catalog names them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace rendertest {

// A folder of its own for one test, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

    // Writes a PNG of `width` x `height` RGBA pixels at `relative`, making folders.
    std::filesystem::path WritePng(const std::string& relative, int width, int height,
                                   const std::vector<uint8_t>& rgba) const;
    // Decodes "Assets/<relative>" from this folder; null when the file is missing.
    engine::TextureLoader Textures() const;

  private:
    std::filesystem::path path_;
};

// Decodes a PNG file to RGBA8, or null.
std::shared_ptr<engine::Texture> DecodePng(const std::filesystem::path& file, std::string name);

inline engine::EngineConfig FixedStep() {
    engine::EngineConfig config;
    config.fixedStep = 1.0f / 60.0f;
    config.subSteps = false;  // these count frames, one step each
    return config;
}

// Runs `frames` frames.
inline void StepFrames(engine::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Step();
}

}  // namespace rendertest
