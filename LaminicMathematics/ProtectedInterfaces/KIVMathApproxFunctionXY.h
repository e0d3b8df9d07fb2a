#pragma once

#include "KIVExport.h"

/// A function of two parameters for KIVMathApproxXY, implemented by the caller.
class KIV_EXPORT KIVMathApproxFunctionXY {
public:
    /// The iso codes.
    static constexpr int kConstantU = 1;
    static constexpr int kConstantV = 2;

    virtual ~KIVMathApproxFunctionXY() = default;

    /// Computes the function, or one of its derivatives, at several points of an iso.
    ///
    /// \param U, V The two ends of the whole domain in each direction.
    /// \param isoCode, isoValue With kConstantU the points are (isoValue, parameters[i]); with kConstantV, the reverse.
    /// \param count, parameters The values of the parameter that varies.
    /// \param orderU, orderV Those of the derivative; each is at most the continuity asked for in its direction.
    /// \param results Receives every coordinate, point after point.
    /// \return 0 on success. Anything else, or a result that is not finite, makes the approximation fail.
    virtual int Evaluate(const double* U, const double* V, int* isoCode, double* isoValue, int* count,
                         double* parameters, int* orderU, int* orderV, double* results) = 0;

    /// The number of subspaces of dimension 1, 2 or 3. Only a single one, of dimension 3, can be approximated.
    virtual int NbSubSpaces(int dimension) = 0;
};
