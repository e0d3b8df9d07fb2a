#pragma once

#include "KIVRefCounted.h"

#include <string_view>

/// The base of reference-counted interfaces. The count starts at 1: whoever gets a new object releases it.
class KIV_EXPORT KIVBaseUnknown : public KIVRefCounted {
public:
    /// Whether the object is of the named class or derives from it.
    virtual bool IsAKindOf(const char* className) const {
        return className && std::string_view(className) == "KIVBaseUnknown";
    }

protected:
    KIVBaseUnknown() : KIVRefCounted(1) {}
};
