#pragma once

#include "KIVIMathPlateCurvPPCArray.h"
#include "KIVMathGridOfPoints.h"
#include "KIVRef.h"

#include <optional>

/// Scalar equations on a curve function: in equation r, point (r, j) of a grid weighs pinpoint constraint j.
///
/// It holds a reference on its pinpoint array, which its copies share, and its own copy of the grid.
class KIV_EXPORT KIVMathPlateCurvLinearScalarConstraint {
public:
    /// No equations, dimension -1 and tolerance 1e-5.
    KIVMathPlateCurvLinearScalarConstraint() = default;
    /// Keeps only the tolerance when `ppcs` is null.
    KIVMathPlateCurvLinearScalarConstraint(KIVIMathPlateCurvPPCArray* ppcs, const KIVMathGridOfPoints& coeffs,
                                           double tolerance);
    /// One equation on one pinpoint constraint, with its tolerance. `coeffs` holds three numbers at any dimension, or
    /// is null for zeros. Above dimension 3 only the tolerance is kept; below 1 is a failed assertion (KIVError).
    KIVMathPlateCurvLinearScalarConstraint(const KIVMathPlateCurvPinpointConstraint& ppc, const double* coeffs);
    /// The copy of a constraint with no equations is a default one.
    KIVMathPlateCurvLinearScalarConstraint(const KIVMathPlateCurvLinearScalarConstraint& other);
    /// Ignores a source with no dimension.
    KIVMathPlateCurvLinearScalarConstraint& operator=(const KIVMathPlateCurvLinearScalarConstraint& other);

    /// Replaces a constraint of the pinpoint array and returns that array's status, or 1 when there is no array.
    /// A constraint with no dimension takes that of `ppc` in any case.
    int SetPPC(int index, const KIVMathPlateCurvPinpointConstraint& ppc);
    void SetTolerance(const double& tolerance) { _tolerance = tolerance; }
    void SetDimension(int dimension) { _dimension = dimension; }

    int GetDimension() const { return _dimension; }
    double GetTolerance() const { return _tolerance; }
    /// Both are null when there are no equations, and stay the constraint's.
    const KIVIMathPlateCurvPPCArray* GetPPCs() const { return _ppcs.Get(); }
    const KIVMathGridOfPoints* GetCoeffs() const { return _coeffs ? &*_coeffs : nullptr; }

private:
    void CopyFrom(const KIVMathPlateCurvLinearScalarConstraint& other);

    int _dimension = -1;
    double _tolerance = 1e-5;
    KIVRef<KIVIMathPlateCurvPPCArray> _ppcs;
    std::optional<KIVMathGridOfPoints> _coeffs;
};
