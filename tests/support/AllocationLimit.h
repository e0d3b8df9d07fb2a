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

    /// The allocations through operator new so far.
    static std::size_t Count();
    /// The bytes that those not yet deleted hold.
    static std::size_t BytesInUse();

private:
    std::size_t _previous;
};

/// While it lives, the allocation through operator new that follows `count` others throws std::bad_alloc, and no
/// other: as when memory runs out at one point of a job, and what the job lets go of is free again.
class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t count);
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();
};
