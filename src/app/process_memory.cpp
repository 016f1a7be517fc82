#include "app/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fstream>
#include <sstream>
#include <string>

namespace tempolane {

namespace {
[[maybe_unused]] constexpr int kLargeBlockBytes = 256 * 1024;
[[maybe_unused]] constexpr int kHeapTopKeptBytes = 4 * 1024 * 1024;
}  // namespace

std::optional<double> PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        // Skips the six characters of the label; "VmHWM: 20480 kB" gives 20480 / 1024 = 20.
        std::istringstream fields(line.substr(6));
        double kilobytes = 0.0;
        if (fields >> kilobytes) return kilobytes / 1024.0;
        return std::nullopt;
    }
    return std::nullopt;
}

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // Fixing the threshold also fixes the heap's trim point at 128 KiB, which
    // would shrink and regrow the heap's top every frame; a few MiB keep it.
    mallopt(M_TRIM_THRESHOLD, kHeapTopKeptBytes);
#endif
}

}  // namespace tempolane
