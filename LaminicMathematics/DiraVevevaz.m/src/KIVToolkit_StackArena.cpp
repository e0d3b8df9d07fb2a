/*
 * Hands out blocks from one shared stack of bytes, each with a header just before its storage that
 * links it to the block below. Allocate pushes a block and adds a larger buffer when the current
 * one is full; Free marks a block and pops whatever is free at the top. Reset drops the buffers,
 * or leaves that to the Free that empties the stack. The functions at the end pass their calls to
 * the single instance.
 */
#include "KIVToolkit_StackArena.h"

#include "KIVError.h"
#include "KIVToolkit_Memory.h"

#include <algorithm>
#include <climits>
#include <new>

// Tells AddressSanitizer which bytes of a buffer are in use, so that it sees an overrun from one table into the next.
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size)
#define ASAN_UNPOISON_MEMORY_REGION(address, size)
#endif

namespace {

constexpr int kInitialCapacity = 100000;
constexpr std::size_t kMaxNbBuffers = 32;
constexpr int kAlignment = 8;
constexpr int kBookkeeping = 40; // the header, and a gap on either side of the storage
constexpr int kStorageOffset = 24;

} // namespace

struct KIVToolkit_StackArena::Header {
    Header* below;
    int size;
    bool isFree;
};

KIVToolkit_StackArena& KIVToolkit_StackArena::Instance() {
    // Never destroyed: a caller's static vector may outlive every static of the library.
    static auto& arena = *new KIVToolkit_StackArena;
    return arena;
}

void* KIVToolkit_StackArena::Allocate(std::int64_t nbBytes) {
    if (nbBytes < 0 || nbBytes > INT_MAX) KIVStandard_Error::Raise();
    // Rounding to whole multiples of 8 keeps every later block aligned: 10 bytes take 16 + 40 =
    // 56. The sum is formed in 64 bits, so a request near INT_MAX cannot overflow it.
    const std::int64_t size = (nbBytes + kAlignment - 1) / kAlignment * kAlignment + kBookkeeping;
    if (_top + size > INT_MAX) KIVStandard_Error::Raise();
    if (_buffers.empty()) AddBuffer(kInitialCapacity);
    // Always large enough, since _top never exceeds the old capacity: a block of 56 that does not
    // fit in 100000 leads to a buffer of 200056.
    if (_top + size > _capacity) AddBuffer(std::min<std::int64_t>(size + 2 * std::int64_t{_capacity}, INT_MAX));

    std::byte* block = _buffers.back().get() + _top;
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(Header));
    ASAN_UNPOISON_MEMORY_REGION(block + kStorageOffset, nbBytes);
    _topBlock = new (block) Header{_topBlock, static_cast<int>(size), false};
    _top += _topBlock->size;
    return block + kStorageOffset;
}

void KIVToolkit_StackArena::Free(void* storage) {
    if (_buffers.empty()) return;
    if (!storage) KIVStandard_Error::Raise("Pointeur Null");
    auto* header = reinterpret_cast<Header*>(static_cast<std::byte*>(storage) - kStorageOffset);
    header->isFree = true;
    // The header stays readable, because the loop below may need it much later.
    ASAN_POISON_MEMORY_REGION(storage, header->size - kStorageOffset);

    // With A, B and C stacked, freeing B only marks it, and freeing C then pops both and leaves A
    // on top.
    for (; _topBlock && _topBlock->isFree; _topBlock = _topBlock->below) _top -= _topBlock->size;
    if (_isResetPending) Reset();
}

void KIVToolkit_StackArena::Reset() {
    _isResetPending = _topBlock != nullptr;
    if (_isResetPending) return;
    _buffers.clear();
    _capacity = 0;
}

void KIVToolkit_StackArena::AddBuffer(std::int64_t capacity) {
    if (_buffers.size() == kMaxNbBuffers) KIVStandard_Error::Raise();
    std::unique_ptr<std::byte[]> buffer(new (std::nothrow) std::byte[capacity]);
    if (!buffer) KIVStandard_Error::Raise();
    ASAN_POISON_MEMORY_REGION(buffer.get(), capacity);
    _buffers.push_back(std::move(buffer));
    _capacity = static_cast<int>(capacity);
}

void* KIVToolkit_MemoryAllocate(std::int64_t nbBytes) {
    return KIVToolkit_StackArena::Instance().Allocate(nbBytes);
}

void KIVToolkit_MemoryFree(void* storage) {
    KIVToolkit_StackArena::Instance().Free(storage);
}

void KIVToolkit_MemoryReset() {
    KIVToolkit_StackArena::Instance().Reset();
}
