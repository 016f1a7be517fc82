#pragma once
// How many times operator new has run in this process, for benchmarks that
// report allocations per frame, and how much of it is still held. Always 0 under AddressSanitizer, which owns
// operator new there.

#include <cstdint>

namespace tempolane::bench {

uint64_t AllocationCount();
// Bytes held by what operator new handed out and was not deleted yet (0 under
// AddressSanitizer).
int64_t LiveHeapBytes();

// While on, every counted allocation writes its call stack to stderr, to find
// what allocates in frames that should not (addresses resolve with addr2line).
// Benchmarks turn it on for the frames they count when TEMPOLANE_ALLOC_TRACE is set.
void TraceAllocations(bool on);
bool AllocationTraceRequested();

}  // namespace tempolane::bench
