/*
 * Builds ready-made linear constraint arrays from points, lines, planes and sampled curves. The
 * scalar builders share CreateForEachPoint, which makes one element for each point; the XYZ
 * builders put a single element with a coefficient matrix into an array of one.
 */
#include "KIVMathPlateBuilders.h"

#include "KIVIMathPlateLScalarCArrayImp.h"
#include "KIVIMathPlateLXYZCArrayImp.h"

#include <numbers>

namespace {

/// Two orthogonal rows of length sqrt 2 across the line.
KIVMathGridOfPoints DirectionsAcross(const KIVMathLine& line) {
    constexpr double kMinSine = 0.001;
    const KIVMathVector& direction = line.GetDirection();
    KIVMathVector first = direction.Cross({1, 0, 0});
    // For a unit direction the norm is the sine of its angle to the x axis. Close to that axis the
    // product is too short to normalise reliably, so the y axis takes over.
    if (first.Norm() < kMinSine) first = direction.Cross({0, 1, 0});
    KIVMathGridOfPoints grid(2, 1);
    grid.SetPoint(KIVMathPoint(first.Normalized() * std::numbers::sqrt2), 0, 0);
    // For the direction (0, 0, 1) the rows are (0, sqrt 2, 0) and (-sqrt 2, 0, 0).
    grid.SetPoint(KIVMathPoint(direction.Cross(first).Normalized() * std::numbers::sqrt2), 1, 0);
    return grid;
}

/// One element for each point, made by `element` from its parameters and itself.
template <class MakeElement>
KIVIMathPlateLScalarCArray* CreateForEachPoint(const KIVMathPoint2D* uvs, int count, const KIVMathPoint* points,
                                               MakeElement element) {
    if (!uvs || !points) return nullptr;
    return kiv::HandOutPlateArray([&] {
        const auto array = kiv::NewPlateArray<KIVIMathPlateLScalarCArrayImp>(count);
        for (int i = 0; i < count; ++i) array->SetConstraint(i, element(uvs[i], points[i]));
        return array;
    });
}

KIVMathMxNFullMatrix HatWeights(int nOut, int nIn) {
    // Asking for more sums than there are constraints is an error; equal numbers give a step of 1
    // and so the identity matrix.
    if (nOut < 0 || nOut > nIn) KIVStandard_Error::Raise();
    // The first sum is centred on the first constraint, but the last one not on the last: callers' results rely on it.
    const double step = (nOut + 1.0) / (nIn + 1.0);
    KIVMathMxNFullMatrix weights(nOut, nIn, 0.0);
    // Each row is a hat that peaks at 1 and falls linearly to 0. With nOut 2 and nIn 5 the step is
    // 0.5, and the rows are (1, 0.5, 0, 0, 0) and (0, 0.5, 1, 0.5, 0). The rows are not normalised
    // to a common sum.
    for (int i = 0; i < nOut; ++i)
        for (int j = 0; j < nIn; ++j) weights.SetCoef(i, j, std::max(0.0, 1 - std::abs(j * step - i)));
    return weights;
}

} // namespace

KIVIMathPlateLScalarCArray* CreateLScalarCArray(const KIVMathPoint2D* uvs, int count, const KIVMathPoint* points,
                                                const KIVMathLine& line, int idu, int idv) {
    return CreateForEachPoint(uvs, count, points, [&](const KIVMathPoint2D& uv, const KIVMathPoint& point) {
        // Any point of the line would do as origin, since the directions across the line ignore a
        // shift along it.
        const KIVMathPlatePinpointConstraint ppc(uv, line.GetOrigin() - point, idu, idv);
        return KIVMathPlateLinearScalarConstraint(kiv::NewPinpointArray({&ppc, 1}), DirectionsAcross(line));
    });
}

KIVIMathPlateLScalarCArray* CreateLScalarCArrayWithPlane(const KIVMathPoint2D* uvs, int count,
                                                         const KIVMathPoint* points, const KIVMathPlane& plane, int idu,
                                                         int idv) {
    const KIVMathVector normal = plane.GetNormal();
    return CreateForEachPoint(uvs, count, points, [&](const KIVMathPoint2D& uv, const KIVMathPoint& point) {
        const KIVMathPlatePinpointConstraint ppc(uv, Distance(point, plane) * normal, idu, idv);
        // The normal is the only direction, so each point gets one scalar condition where a line
        // gives two.
        return KIVMathPlateLinearScalarConstraint(ppc, KIVMathPoint(normal));
    });
}

KIVIMathPlateLXYZCArray* CreateLXYZCArray(int count, const KIVMathPoint2D* uvs) {
    if (count < 1) return nullptr;
    return kiv::HandOutPlateArray([&] {
        // One row fewer than points, because each row compares a later point with the first. For
        // three points, row 0 gets -1 in column 0 and 1 in column 1, and row 1 gets -1 in column 0
        // and 1 in column 2.
        KIVMathPlateLinearXYZConstraint element(count - 1, count);
        // With null uvs the element keeps its size but no pinpoint or coefficient is set.
        for (int j = 0; uvs && j < count; ++j) {
            element.SetPPC(j, {uvs[j], {}});
            if (j == 0) continue;
            element.SetCoef(j - 1, 0, -1);
            element.SetCoef(j - 1, j, 1);
        }
        return kiv::NewPlateArray<KIVIMathPlateLXYZCArrayImp>(std::move(element));
    });
}

KIVIMathPlateLXYZCArray* CreateSampledCurveConstraint(KIVIMathPlatePPCArray* ppcs, int nOut) {
    return kiv::HandOutPlateArray([&] {
        KIVMathPlateLinearXYZConstraint element;
        // The matrix has one column for each pinpoint, so nOut may not exceed their number. Null
        // ppcs leave the element as default-constructed.
        if (ppcs) element = {ppcs, HatWeights(nOut, kiv::CountPinpoints(ppcs))};
        const auto array = kiv::NewPlateArray<KIVIMathPlateLXYZCArrayImp>(1);
        // This setter counts a change, which the constructor used in CreateLXYZCArray does not.
        array->SetConstraint(0, std::move(element));
        return array;
    });
}
