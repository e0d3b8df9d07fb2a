#pragma once

#include "KIVExport.h"

/// A function of one parameter for KIVMathApproxX, implemented by the caller. Its value is a list of subspaces: first
/// the points of the plane, then those of space.
class KIV_EXPORT KIVMathApproxFunctionX {
public:
    virtual ~KIVMathApproxFunctionX() = default;

    /// Computes the function, or one of its derivatives, at several parameters.
    ///
    /// \param interval The two ends of the whole domain.
    /// \param nbParams, params The parameters.
    /// \param derivOrder At most the continuity asked for.
    /// \param results Receives every coordinate, parameter after parameter.
    /// \return 0 on success. Anything else, or a result that is not finite, makes the approximation fail.
    virtual int Evaluate(const double* interval, int* nbParams, double* params, int* derivOrder, double* results) = 0;

    /// Called once, when the approximator is created. The result is ignored.
    virtual int Prepare() { return 0; }

    /// The number of subspaces of dimension 1, 2 or 3. There must be none of dimension 1.
    virtual int NbSubSpaces(int dimension) = 0;
};
