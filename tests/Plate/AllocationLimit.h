#pragma once

#include <cstddef>

/// While it lives, every single allocation through operator new of more than `bytes` throws std::bad_alloc, as when
/// memory runs out in the middle of a large job. The program's operator new and delete are replaced for this, by
/// plain malloc and free; the sanitizers still watch those.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
    ~AllocationLimit();

private:
    std::size_t _previous;
};
