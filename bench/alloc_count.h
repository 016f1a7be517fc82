#pragma once
// How many times operator new has run in this process, for benchmarks that
// report allocations per frame. Always 0 under AddressSanitizer, which owns
// operator new there.

#include <cstdint>

namespace tempolane::bench {

uint64_t AllocationCount();

}  // namespace tempolane::bench
