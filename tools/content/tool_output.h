#pragma once
// What the build-time tools share for their output: one log line at a time
// to stderr (the workers run in parallel), and whole files written with their
// folders made first.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace tempolane::content {

inline void Log(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// False, with a log line, when the file could not be written whole.
inline bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) Log("cannot write " + path.string());
    return static_cast<bool>(out);
}

}  // namespace tempolane::content
