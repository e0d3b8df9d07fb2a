#pragma once

#include "KIVExport.h"

/// Finds the best mirror axis of a cyclic list of values, such as one for each arc of a closed polygon.
///
/// Vertex axis k passes between values k - 1 and k, arc axis k through value k. The error of an axis is the sum of the
/// differences between the values that it pairs. The first 500 axes of each kind are tried; errors within 0.001 count
/// as equal, and then vertex axes win, and among arc axes the one through the smaller value.
///
/// Call Compute, then the queries. One object serves one thread at a time.
class KIV_EXPORT KIVMathSymOnList {
public:
    virtual ~KIVMathSymOnList() = default;

    /// Returns 0, or 666 when the list is null or empty or its flag is 0.
    virtual int Compute() = 0;

    /// 1 when the error of the best axis is below 0.001, else 0.
    virtual short IsSym() const = 0;
    /// The error of the best axis; 1.347e38 when there is none: before Compute, or when no axis has a finite error.
    virtual double GetError() const = 0;
    /// The kind is 1 for a vertex axis and 0 for an arc axis; the index is -66 when there is none. Returns 0.
    virtual int GetAxis(int& index, short& kind) const = 0;

    /// Writes the list and the result to the trace stream. Returns 0, or 666 when the list is null or empty.
    virtual int Dump() const = 0;
};

/// A new object, which the caller deletes. The values stay the caller's and must outlive it. The flag must not be 0.
KIV_EXPORT KIVMathSymOnList* KIVCreateKIVMathSymOnList(const double* values, int n, short flag);
