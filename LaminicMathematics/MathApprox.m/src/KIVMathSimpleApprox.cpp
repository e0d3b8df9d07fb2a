/*
 * Runs the fit as a fixed chain in which each step reads what the one before left in the members.
 * The end constraints yield the Hermite part in the lowest coefficients, the Gauss samples minus
 * that part yield even and odd residuals, and their quadrature fills the Jacobi coefficients
 * above. The degree and the errors are then read off the finished coefficients. An evaluator
 * failure ends the chain early and its code is returned.
 */
#include "KIVMathSimpleApprox.h"

#include "KIVPLib.h"

// Members are initialised in the order of their declaration, so _basis must stay declared before
// the members that read it, as the argument has been moved from by then. _lastConstraints and
// _oddValues take their size from a neighbour declared earlier.
KIVMathSimpleApprox::KIVMathSimpleApprox(int totalDimension, int nbSubSpaces, int nbGaussPoints,
                                         Handle_KIVMathJacobiPolynomialX basis, KIVMathApproxEvaluator& evaluator)
    : _totalDimension(totalDimension), _basis(std::move(basis)), _roots(_basis->Points(nbGaussPoints)),
      _weights(_basis->Weights(nbGaussPoints)), _evaluator(evaluator),
      _coefficients(0, (_basis->WorkDegree() + 1) * totalDimension - 1),
      _firstConstraints(1, totalDimension, 0, _basis->ConstraintOrder()), _lastConstraints(_firstConstraints),
      _evenValues(_roots.Length() * totalDimension), _oddValues(_evenValues), _maxErrors(1, nbSubSpaces),
      _averageErrors(1, nbSubSpaces) {}

int KIVMathSimpleApprox::Perform(const KIVTColStd_Array1OfInteger& dimensions,
                                 const KIVTColStd_Array1OfReal& tolerances, double a, double b, int maxDegree) {
    // Cleared first, because a run that fails has already overwritten part of the previous
    // results.
    _done = false;
    if (const int code = SampleEnd(a, (b - a) / 2, _firstConstraints)) return code;
    if (const int code = SampleEnd(b, (b - a) / 2, _lastConstraints)) return code;
    const int order = _basis->ConstraintOrder();
    // Must precede SampleResidual, which subtracts this interpolant from the samples.
    KIVPLib::HermiteInterpolate(_totalDimension, -1.0, 1.0, order, order, _firstConstraints, _lastConstraints,
                                _coefficients);

    if (const int code = SampleResidual(a, b)) return code;
    Project();
    ChooseDegree(dimensions, tolerances, maxDegree);
    _done = true;
    return 0;
}

int KIVMathSimpleApprox::SampleEnd(double end, double halfLength, KIVTColStd_Array2OfReal& constraints) {
    // By the chain rule a derivative of order k on [-1, 1] is the one on [a, b] times
    // halfLength^k. On [2, 6] the half length is 2, so a second derivative of 3 becomes 12. Three
    // entries allow constraint orders up to 2.
    const double scales[] = {1, halfLength, halfLength * halfLength};
    std::vector<double> values(_totalDimension);
    for (int order = _basis->ConstraintOrder(); order >= 0; --order) {
        if (const int code = _evaluator.Sample(order, {&end, 1}, values))
            return KIV_REPORT("@@@ Evaluation Error", code);
        for (int d = 0; d < _totalDimension; ++d) constraints(d + 1, order) = values[d] * scales[order];
    }
    return 0;
}

int KIVMathSimpleApprox::SampleResidual(double a, double b) {
    const int size = _totalDimension, nbRoots = _roots.Upper(), hermiteDegree = _basis->FirstJacobi() - 1;
    std::vector<double> points = kiv::GaussAbscissas(_roots, a, b), values(points.size() * size);
    if (const int code = _evaluator.Sample(0, points, values)) return code;

    std::vector<double> hermitePlus(size), hermiteMinus(size);
    for (int i = 1; i <= nbRoots; ++i) {
        KIVPLib::EvalPolynomial(_roots(i), 0, hermiteDegree, size, _coefficients(0), hermitePlus[0]);
        KIVPLib::EvalPolynomial(-_roots(i), 0, hermiteDegree, size, _coefficients(0), hermiteMinus[0]);
        for (int d = 0; d < size; ++d) {
            // The samples run from the most negative abscissa to the most positive. With 4 roots,
            // i = 1 reads samples 4 and 3, and i = 4 reads samples 7 and 0.
            const double plus = values[(nbRoots + i - 1) * size + d] - hermitePlus[d];
            const double minus = values[(nbRoots - i) * size + d] - hermiteMinus[d];
            _evenValues[i * size + d] = plus + minus;
            _oddValues[i * size + d] = plus - minus;
        }
    }
    return 0;
}

void KIVMathSimpleApprox::Project() {
    const int size = _totalDimension, nbRoots = _roots.Upper(), nbMembers = _weights.NbCols();
    const auto weights = _weights.Items();
    for (int j = 0; j < nbMembers; ++j) {
        // A member of even index is an even function and sees only the sum of the residuals at
        // plus and minus a root; an odd one sees only the difference. The quadrature thus needs
        // the positive roots alone.
        const std::vector<double>& values = j % 2 == 0 ? _evenValues : _oddValues;
        for (int d = 0; d < size; ++d) {
            double sum = 0;
            for (int i = 1; i <= nbRoots; ++i) sum += weights[i * nbMembers + j] * values[i * size + d];
            _coefficients((_basis->FirstJacobi() + j) * size + d) = sum;
        }
    }
}

void KIVMathSimpleApprox::ChooseDegree(const KIVTColStd_Array1OfInteger& dimensions,
                                       const KIVTColStd_Array1OfReal& tolerances, int maxDegree) {
    std::vector<std::vector<double>> blocks;
    _degree = 0;
    // The step advances component by the size of the current subspace and then s, so sizes 1 and 3
    // start at components 0 and 1.
    for (int s = 1, component = 0; s <= _maxErrors.Length(); component += dimensions(s++)) {
        blocks.push_back(SubSpaceCoefficients(component, dimensions(s)));
        int degree = 0;
        double error = 0;
        _basis->ReduceDegree(dimensions(s), maxDegree, tolerances(s), blocks.back(), degree, error);
        _degree = std::max(_degree, degree);
    }
    // The errors need a second pass, since they depend on the common degree. If two subspaces ask
    // for 5 and 7, both are measured at 7.
    for (int s = 1; s <= _maxErrors.Length(); ++s) {
        _maxErrors(s) = _basis->MaxError(dimensions(s), blocks[s - 1], _degree);
        _averageErrors(s) = _basis->AverageError(dimensions(s), blocks[s - 1], _degree);
    }
}

std::vector<double> KIVMathSimpleApprox::SubSpaceCoefficients(int firstComponent, int dimension) const {
    std::vector<double> block((_basis->WorkDegree() + 1) * dimension);
    for (int n = 0; n <= _basis->WorkDegree(); ++n)
        for (int d = 0; d < dimension; ++d)
            block[n * dimension + d] = _coefficients(n * _totalDimension + firstComponent + d);
    return block;
}
