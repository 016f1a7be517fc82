#pragma once
// Runs tempolane with parsed options; returns the process exit code.

#include <filesystem>

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/script_runner.h"

namespace tempolane {

inline constexpr const char* kVersion = "1.0.0";

// Where the player's data is kept: $XDG_DATA_HOME/tempolane, else ~/.local/share/tempolane.
std::filesystem::path DefaultDataDir();
// The catalog next to the executable.
std::filesystem::path DefaultAssetsDir(const std::filesystem::path& executable);

// The steps of a --script file, or none with `error` saying why.
std::optional<std::vector<ScriptStep>> ReadScript(const std::filesystem::path& file,
                                                  std::string& error);
// 0 when every step passed; 4 (with the failing line on stderr) otherwise.
int ScriptExitCode(const ScriptRunner& runner, const std::filesystem::path& file);

int RunApp(const Options& options, const std::filesystem::path& executable);

}  // namespace tempolane
