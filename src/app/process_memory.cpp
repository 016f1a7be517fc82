/*
 * Scans the Linux status file line by line for the peak figure; a file that does not open simply
 * yields no lines.
 */
#include "app/process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tempolane {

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

}  // namespace tempolane
