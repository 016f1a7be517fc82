#pragma once
// Runs tempolane with parsed options; returns the process exit code.

#include <filesystem>

#include "app/options.h"

namespace tempolane {

inline constexpr const char* kVersion = "1.0.0";

// Where the player's data is kept: $XDG_DATA_HOME/tempolane, else ~/.local/share/tempolane.
std::filesystem::path DefaultDataDir();
// The catalog next to the executable.
std::filesystem::path DefaultAssetsDir(const std::filesystem::path& executable);

int RunApp(const Options& options, const std::filesystem::path& executable);

}  // namespace tempolane
