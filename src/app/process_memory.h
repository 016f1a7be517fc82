#pragma once
// The process's own memory figures, for the memory check of long runs.

#include <optional>

namespace tempolane {

// Peak resident memory so far in MB (VmHWM of /proc/self/status); none where
// the system does not report it.
std::optional<double> PeakResidentMb();

// Blocks of 256 KiB and more (decoded images, the driver's texture storage)
// go back to the system when freed. By default the C library raises that
// limit after the first such block is freed, so the pixels of every image
// uploaded since stay resident in the heap or in the arena of the worker that
// decoded them. A no-op where the C library is not glibc.
void ReturnLargeBlocksWhenFreed();

}  // namespace tempolane
