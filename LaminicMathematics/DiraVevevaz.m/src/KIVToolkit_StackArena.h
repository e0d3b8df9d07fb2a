#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// The storage of the math kernel's tables, which are mostly freed in the reverse order of their creation.
///
/// Blocks are stacked at increasing offsets. One that is freed below the top is only marked, and is popped with those
/// above it. When the buffer is full the stack goes on, at the same offset, in a larger one; the old buffer stays until
/// the reset, so that no block ever moves.
class KIVToolkit_StackArena {
public:
    static KIVToolkit_StackArena& Instance();

    void* Allocate(std::int64_t nbBytes);
    void Free(void* storage);
    /// Releases every buffer, as soon as no block is in use.
    void Reset();

    /// The offset of the next block.
    int Top() const { return _top; }
    /// The size of the current buffer; 0 when there is none.
    int Capacity() const { return _capacity; }

private:
    struct Header;

    void AddBuffer(std::int64_t capacity);

    std::vector<std::unique_ptr<std::byte[]>> _buffers;
    int _capacity = 0;
    int _top = 0;
    Header* _topBlock = nullptr; // never a freed one, so null exactly when no block is in use
    bool _isResetPending = false;
};

/// Storage aligned for doubles. Raises KIVStandard_Error when the size is negative or cannot be had.
void* KIVToolkit_MemoryAllocate(std::int64_t nbBytes);
void KIVToolkit_MemoryFree(void* storage);
