#pragma once
// The process's own memory figures, for the memory check of long runs.

#include <optional>

namespace tempolane {

// Peak resident memory so far in MB (VmHWM of /proc/self/status); none where
// the system does not report it.
std::optional<double> PeakResidentMb();

}  // namespace tempolane
