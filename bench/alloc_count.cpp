/*
 * Replaces the global operator new and delete so that plain and array allocations raise a
 * process-wide count and add their block size to a running total, which Release subtracts again.
 * Relaxed atomics keep each figure exact, but two read together may belong to different moments.
 */
#include "alloc_count.h"

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
std::atomic<int64_t> liveBytes{0};
std::atomic<bool> tracing{false};
}  // namespace

namespace tempolane::bench {

uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

int64_t LiveHeapBytes() {
    return liveBytes.load(std::memory_order_relaxed);
}

void TraceAllocations(bool on) {
    tracing.store(on, std::memory_order_relaxed);
}

bool AllocationTraceRequested() {
    return std::getenv("TEMPOLANE_ALLOC_TRACE") != nullptr;
}

}  // namespace tempolane::bench

#if !defined(__SANITIZE_ADDRESS__)
namespace {
thread_local bool insideTrace = false;  // the stack walk itself may allocate

void TraceOne() {
    if (!tracing.load(std::memory_order_relaxed) || insideTrace) return;
    insideTrace = true;
    void* frames[40];
    int depth = backtrace(frames, 40);
    static const char kHeader[] = "-- allocation --\n";
    // Written straight to the descriptor, without the terminating null; backtrace_symbols_fd
    // likewise avoids malloc.
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kHeader, sizeof kHeader - 1);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    insideTrace = false;
}
void Release(void* p) noexcept {
    // Deleting null is legal and subtracts nothing; the size must be read before the block is
    // freed.
    if (p)
        liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)),
                            std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    TraceOne();
    // malloc(0) may return null, which would pass for failure here.
    if (void* p = std::malloc(size ? size : 1)) {
        // Counts usable bytes, since Release can recover only those from the pointer: 20 requested
        // with 24 usable adds 24, then subtracts 24.
        liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}
#endif
