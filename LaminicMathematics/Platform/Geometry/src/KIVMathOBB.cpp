/*
 * Centres a frame on the mean of the points, turns it along the eigenvectors of their scatter,
 * then grows the box in that frame.
 */
#include "KIVMathOBB.h"

KIVMathOBB::KIVMathOBB(std::span<const KIVMathPoint> points) : _origin(points.front()) {
    // Offsets from one of the points keep the centroid accurate far from the origin.
    KIVMathVector sum;
    for (const KIVMathPoint& point : points) sum += point - _origin;
    _origin += sum / static_cast<double>(points.size());

    KIVMath3x3Matrix spread = KIVMath3x3Matrix::Zero();
    for (const KIVMathPoint& point : points) spread += KIVMath3x3Matrix::Outer(point - _origin, point - _origin);
    int count = 0;
    double values[3];
    KIVMathVector vectors[3];
    spread.EigenVectors(count, values, vectors);
    // Eigenvalues ascend, so index 2 has the longest spread; the cross product fixes the
    // handedness.
    _axes = KIVMath3x3Matrix::FromRows(vectors[2], vectors[1], vectors[2].Cross(vectors[1]));

    for (const KIVMathPoint& point : points) _box.AddInside(XYZtoUVW(point));
}
