#pragma once

#include "KIVExport.h"

/// The options that the collections share.
struct KIVCollec {
    /// What becomes of the storage of a collection that is emptied.
    enum MemoryHandling { KeepStorage = 0, ReleaseStorage = 1 };
};

/// The base of collections that their owner deletes through a base pointer.
class KIV_EXPORT KIVCollecRoot {
public:
    virtual ~KIVCollecRoot() = default;
};
