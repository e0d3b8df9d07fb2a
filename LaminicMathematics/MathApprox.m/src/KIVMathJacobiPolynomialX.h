#pragma once

#include "KIVMathPolynomialBase.h"
#include "KIVTColStd.h"

/// The basis for k derivatives fixed at both ends of [-1, 1]. Its first 2k + 2 members, the Hermite part, are the
/// powers of the variable; the others, the Jacobi part, are orthonormal and vanish at the ends to order k.
///
/// Errors are Euclidean norms over the components. Unsupported arguments throw KIVMathInternalError.
class KIVMathJacobiPolynomialX final : public KIVMathPolynomialBase {
public:
    /// The constraint code is 2k: 0, 2 or 4. The Jacobi part has at most 31 members.
    KIVMathJacobiPolynomialX(int workDegree, int constraintCode);

    const KIVStandard_Type& DynamicType() const override;

    int WorkDegree() const override { return _workDegree; }
    int ConstraintOrder() const { return _constraintOrder; }
    /// The index of the first member of the Jacobi part.
    int FirstJacobi() const { return 2 * _constraintOrder + 2; }
    /// The highest index within the Jacobi part.
    int JacobiDegree() const { return _workDegree - FirstJacobi(); }

    /// Indexed from 0 to nbGauss / 2: the positive Gauss roots, increasing, from index 1.
    KIVTColStd_Array1OfReal Points(int nbGauss) const;
    /// Entry (i, j) is the share of the value at root i in the coefficient of Jacobi member j. The count must be even.
    KIVTColStd_Array2OfReal Weights(int nbGauss) const;
    /// The largest magnitude of each Jacobi member.
    std::span<const double> MaxValue() const;

    /// A bound of the Jacobi terms above the given degree.
    double MaxError(int dimension, std::span<const double> coefficients, int newDegree) const;
    /// Their root mean square, leaving out the first Jacobi term and those whose index exceeds JacobiDegree.
    double AverageError(int dimension, std::span<const double> coefficients, int newDegree) const;

    /// When the whole Jacobi part can go, so do the highest Hermite terms that are below 1e-9; maxError ignores those.
    void ReduceDegree(int dimension, int maxDegree, double tolerance, std::span<const double> coefficients,
                      int& newDegree, double& maxError) const override;
    void ToCoefficients(int dimension, int degree, std::span<const double> coefficients,
                        std::span<double> powers) const override;

private:
    int HermiteDegree(int dimension, std::span<const double> coefficients) const;

    int _workDegree;
    int _constraintOrder;
};

using Handle_KIVMathJacobiPolynomialX = KIVRef<const KIVMathJacobiPolynomialX>;
