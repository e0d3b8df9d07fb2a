#pragma once

#include "KIVRefCounted.h"

/// The base of the polyhedral objects. The count starts at 1: whoever gets a new object releases it.
class KIV_EXPORT KIVPolyRefCounted : public KIVRefCounted {
protected:
    KIVPolyRefCounted() : KIVRefCounted(1) {}
};
