#pragma once

#include "KIVExport.h"

/// The base of operators that their owner deletes through a base pointer.
class KIV_EXPORT KIVZMDVirtual {
public:
    virtual ~KIVZMDVirtual() = default;
};
