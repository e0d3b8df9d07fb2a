#pragma once

#include "KIVExport.h"

#include <atomic>

/// The base of objects that count their references and delete themselves when Release brings the count below 1.
///
/// The count starts at 0 unless the class says otherwise, so the first holder takes the first reference. Counting is
/// thread-safe.
class KIV_EXPORT KIVRefCounted {
public:
    /// Both return the new count.
    virtual int AddRef() const;
    virtual int Release() const;

    virtual ~KIVRefCounted() = default;

protected:
    explicit KIVRefCounted(int initialCount = 0) : _initialCount(initialCount), _count(initialCount) {}
    // A copy is a new object: nobody holds it yet.
    KIVRefCounted(const KIVRefCounted& other) : KIVRefCounted(other._initialCount) {}
    KIVRefCounted& operator=(const KIVRefCounted&) { return *this; }

    /// Called by the last Release.
    virtual void Delete() const { delete this; }

private:
    int _initialCount;
    mutable std::atomic<int> _count;
};
