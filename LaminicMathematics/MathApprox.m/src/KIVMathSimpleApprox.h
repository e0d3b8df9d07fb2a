#pragma once

#include "KIVMathApproxEvaluator.h"
#include "KIVMathJacobiPolynomialX.h"

/// Approximates a vector function on one interval by one polynomial: Hermite interpolation of the derivatives at the
/// ends, plus the Jacobi series of the residual, cut off as low as the tolerance of each subspace allows.
///
/// Perform may run many times; the accessors read the last run. Everything is written on [-1, 1].
class KIVMathSimpleApprox {
public:
    /// The basis gives the constraint order and the work degree. The number of Gauss points must be even.
    KIVMathSimpleApprox(int totalDimension, int nbSubSpaces, int nbGaussPoints, Handle_KIVMathJacobiPolynomialX basis,
                        KIVMathApproxEvaluator& evaluator);

    /// Both arrays have one entry per subspace, from 1. Returns 0, or the evaluator's failure code.
    int Perform(const KIVTColStd_Array1OfInteger& dimensions, const KIVTColStd_Array1OfReal& tolerances, double a,
                double b, int maxDegree);

    bool IsDone() const { return _done; }
    /// The degree that the most demanding subspace needs.
    int GetDegree() const { return _degree; }
    double MaxError(int subspace) const { return _maxErrors(subspace); }
    double AverageError(int subspace) const { return _averageErrors(subspace); }

    /// In the basis, up to its work degree.
    std::span<const double> GetCoefficients() const { return _coefficients.Items(); }
    /// The derivatives at the ends: (component from 1, order).
    const KIVTColStd_Array2OfReal& GetFirstConstraints() const { return _firstConstraints; }
    const KIVTColStd_Array2OfReal& GetLastConstraints() const { return _lastConstraints; }
    /// The sum, and the difference, of the residual at plus and minus root i, from 1, at i * totalDimension +
    /// component.
    std::span<const double> GetEvenValues() const { return _evenValues; }
    std::span<const double> GetOddValues() const { return _oddValues; }

private:
    int SampleEnd(double end, double halfLength, KIVTColStd_Array2OfReal& constraints);
    int SampleResidual(double a, double b);
    void Project();
    void ChooseDegree(const KIVTColStd_Array1OfInteger& dimensions, const KIVTColStd_Array1OfReal& tolerances,
                      int maxDegree);
    std::vector<double> SubSpaceCoefficients(int firstComponent, int dimension) const;

    int _totalDimension;
    Handle_KIVMathJacobiPolynomialX _basis;
    KIVTColStd_Array1OfReal _roots;
    KIVTColStd_Array2OfReal _weights;
    KIVMathApproxEvaluator& _evaluator;
    int _degree = 0;
    KIVTColStd_Array1OfReal _coefficients;
    KIVTColStd_Array2OfReal _firstConstraints;
    KIVTColStd_Array2OfReal _lastConstraints;
    std::vector<double> _evenValues;
    std::vector<double> _oddValues;
    KIVTColStd_Array1OfReal _maxErrors;
    KIVTColStd_Array1OfReal _averageErrors;
    bool _done = false;
};
