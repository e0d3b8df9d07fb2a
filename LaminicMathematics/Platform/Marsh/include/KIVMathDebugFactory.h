#pragma once

#include "KIVMathPoint.h"

/// A drawing surface that the caller implements in order to look at a solver's data. It stays the caller's.
class KIV_EXPORT KIVMathDebugFactory {
public:
    /// Two small integers that tell groups of items apart.
    struct Colour {
        int first = 0;
        int second = 0;
    };

    virtual ~KIVMathDebugFactory() = default;

    /// Both return true when the item was drawn.
    virtual bool DrawPoint(const KIVMathPoint& point, Colour colour) = 0;
    virtual bool DrawSegment(const KIVMathPoint& start, const KIVMathPoint& end, Colour colour) = 0;
};
