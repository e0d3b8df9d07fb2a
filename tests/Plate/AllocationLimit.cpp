/*
 * Puts a size check in front of malloc for the program's operator new, against one atomic limit
 * that all threads share. An AllocationLimit object swaps in its own limit and its destructor puts
 * the former one back, so nested objects must end in reverse order.
 */
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> largestAllocation{std::numeric_limits<std::size_t>::max()};

void* Allocate(std::size_t bytes) {
    if (bytes > largestAllocation.load(std::memory_order_relaxed)) throw std::bad_alloc();
    // malloc(0) may return null, which operator new must not, so an empty request asks for one
    // byte.
    if (void* const memory = std::malloc(bytes > 0 ? bytes : 1)) return memory;
    throw std::bad_alloc();
}

// The nothrow forms are noexcept: an escaping bad_alloc would end the program, so it becomes null
// here.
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
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
