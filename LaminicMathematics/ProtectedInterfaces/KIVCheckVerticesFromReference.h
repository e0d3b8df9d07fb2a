#pragma once

#include "KIVMathBox.h"
#include "KIVMathPlane.h"

/// Checks that vertices lie within a tolerance of the nearest of a set of reference planes, and keeps the score.
///
/// Call Create, AddPlane for each plane, Check for each vertex, then the getters. One object serves one thread at a
/// time.
class KIV_EXPORT KIVCheckVerticesFromReference {
public:
    /// A new checker, which the caller deletes; null when memory runs out. A negative tolerance stands for 1e-12 times
    /// the diagonal of the box, unless the box is empty.
    static KIVCheckVerticesFromReference* Create(const KIVMathBox& box, double tolerance);

    virtual ~KIVCheckVerticesFromReference() = default;

    /// Keeps a copy. Returns 0.
    virtual int AddPlane(const KIVMathPlane& plane) = 0;

    /// Returns -1 when the vertex is too far from every plane, on either side, or is not finite; else 0, as always
    /// without planes. With `testBox`, a vertex on the boundary of the box passes and is not counted.
    virtual int Check(const KIVMathPoint& vertex, unsigned char testBox) = 0;

    virtual int GetNbChecks() const = 0;
    virtual int GetNbFailures() const = 0;
    /// The largest distance of a counted vertex to its nearest plane.
    virtual double GetMaxDistance() const = 0;

    /// Whether a coordinate equals a limit of the box exactly: the point may be beside the face. 0 for an empty box.
    virtual unsigned char IsOnBoxBoundary(const KIVMathPoint& point) const = 0;

protected:
    KIVCheckVerticesFromReference() = default;
};
