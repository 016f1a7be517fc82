#pragma once
// The windowed run: a level of the chosen song and car in a window, drawn with
// OpenGL ES 3 and heard through SDL, played with the mouse, touches, keys or a
// controller; or, with --screenshot, played (by autoplay if asked) up to a
// level-clock time whose frame is written as a PNG.

#include <filesystem>
#include <optional>

#include "app/options.h"

namespace tempolane {

struct RunPaths {
    std::filesystem::path assets;
    std::filesystem::path data;
};

// The exit code; none when no window with an OpenGL ES 3 context opens here
// (no display, a driver without GLES 3, a build without SDL2), so that the
// caller can run headless instead.
std::optional<int> RunWindowed(const Options& options, const RunPaths& paths);

}  // namespace tempolane
