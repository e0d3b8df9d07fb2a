/*
 * Replaces the program's operator new and delete with malloc and free, counting allocations and
 * the bytes in use and refusing chosen requests. Every replaced operator goes through Allocate or
 * Free, which share four atomics with the two guard classes. The guards only set a threshold that
 * Allocate compares on its next call, so they act on all threads.
 */
#include "AllocationLimit.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// As a size limit it refuses nothing, since no request can exceed the largest size_t.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

std::atomic<std::size_t> largestAllocation{kNever};
std::atomic<std::size_t> nbAllocations{0};
std::atomic<std::size_t> failingAllocation{kNever}; // its number among all allocations
std::atomic<std::size_t> bytesInUse{0};

void* Allocate(std::size_t bytes) {
    // Refused requests take a number too, so a retry after the failing one gets the next number
    // and passes.
    const std::size_t number = nbAllocations.fetch_add(1, std::memory_order_relaxed);
    if (bytes > largestAllocation.load(std::memory_order_relaxed) ||
        number == failingAllocation.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory.
    void* const memory = std::malloc(bytes > 0 ? bytes : 1);
    if (!memory) throw std::bad_alloc();
    bytesInUse.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed);
    return memory;
}

void Free(void* memory) {
    // The size must be read before the block is freed, and matches what Allocate added, which can
    // exceed the bytes requested.
    if (memory) bytesInUse.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    std::free(memory);
}

void* AllocateOrNull(std::size_t bytes) noexcept {
    try {
        return Allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

AllocationLimit::AllocationLimit(std::size_t bytes) : _previous(largestAllocation.exchange(bytes)) {}

AllocationLimit::~AllocationLimit() {
    largestAllocation = _previous;
}

std::size_t AllocationLimit::Count() {
    return nbAllocations;
}

std::size_t AllocationLimit::BytesInUse() {
    return bytesInUse;
}

FailingAllocation::FailingAllocation(std::size_t count) {
    // Numbers start at 0: after 5 allocations, a count of 2 lets numbers 5 and 6 pass and fails 7.
    failingAllocation = nbAllocations + count;
}

FailingAllocation::~FailingAllocation() {
    failingAllocation = kNever;
}

// Every form without an alignment, so that none pairs with the runtime's own.
void* operator new(std::size_t bytes) {
    return Allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return Allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return AllocateOrNull(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return AllocateOrNull(bytes);
}
void operator delete(void* memory) noexcept {
    Free(memory);
}
void operator delete[](void* memory) noexcept {
    Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    Free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    Free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    Free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    Free(memory);
}
