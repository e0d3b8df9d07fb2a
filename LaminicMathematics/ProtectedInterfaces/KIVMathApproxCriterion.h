#pragma once

#include "KIVMathFunctionXY.h"

/// A test that each patch of KIVMathApproxXY must pass. A caller may write its own.
///
/// The check mode says what makes a patch fail:
/// - 0: the criterion alone; the approximator's tolerance only sets the degrees;
/// - 1: the tolerance, and then the criterion;
/// - any other: the criterion, and the tolerance along the sides of the patches.
///
/// The cut mode says what a failure leads to:
/// - 0: a new regular grid, one patch finer each way;
/// - 1: a cut through the patch;
/// - 2: in check mode 0, regular grids while most patches fail and then cuts through the worst; else as 1.
class KIV_EXPORT KIVMathApproxCriterion {
public:
    virtual ~KIVMathApproxCriterion() = default;

    virtual int SetCheckMode(int mode) = 0;
    virtual int SetCutMode(int mode) = 0;

    /// Whether a patch passes.
    ///
    /// \param nbFunctions The number of its coordinates, which the approximator gives as 3.
    /// \param U, V The two ends of its parameters in each direction.
    /// \param functions Its coordinates, as polynomials of the parameters mapped to [-1, 1]. They live for this call.
    /// \param margin Widens the patch on each side by this share of its width.
    /// \param worstU, worstV When not null, receive the parameters of the worst place.
    virtual bool IsSatisfied(int nbFunctions, const double U[2], const double V[2], KIVMathFunctionXY** functions,
                             double margin, double* worstU, double* worstV) = 0;

    /// The largest error of the last patch tested.
    virtual double GetMaxError() = 0;
    /// Its largest ratio of error to tolerance, which is below 1 when it passed.
    virtual double GetMaxErrorRatio() = 0;
    /// Unless overridden, writes nothing and returns 33 (not supported).
    virtual int GetUVMaxRatioValue(double& u, double& v);

    virtual int GetCheckMode() = 0;
    virtual int GetCutMode() = 0;
};
