/*
 * Approximates an iso and its derivatives across it, one order after another, up to the continuity
 * order of the other direction. For each order it keeps the errors, the power coefficients and the
 * even and odd values, and passes the constraints at both ends to the two nodes. It stops after
 * the first order that misses its tolerance, unless forced to go on; a later call resumes after
 * the last order done.
 */
#include "KIVMathApproxIso.h"

#include "KIVMathSimpleApprox.h"

using kiv::kSurfaceDimension;

void KIVMathApproxIso::MakeApprox(const KIVMathApproxContext& context, double width,
                                  KIVMathApproxEvaluatorIsoFunctionXY& evaluator, KIVMathApproxNode& nodeA,
                                  KIVMathApproxNode& nodeB, bool force) {
    const KIVMathApproxContext::Tables& tables = context.Along(_along);
    const int orderAcross = context.Along(kiv::Across(_along)).continuity;
    if (_lastOrder >= orderAcross) return;
    // Only a first pass allocates; a resumed one must keep the rows of the orders already stored.
    if (_lastOrder < 0) Allocate(tables, orderAcross);

    // A function with no subspace, or with several, ends in a range error on one of these arrays.
    const double tolerance =
        Position() == kInterior ? context.GetScaledTolerances()(1) : context.GetBoundaryTolerances()(1, Position());
    const KIVTColStd_Array1OfInteger dimensions(1, 1, kSurfaceDimension);
    KIVMathSimpleApprox approx(context.GetTotalDimension(), context.GetNbSubSpaces(), tables.nbGaussPoints,
                               tables.basis, evaluator);

    bool isWithinTolerance = true;
    for (int order = _lastOrder + 1; order <= orderAcross && (isWithinTolerance || force); ++order) {
        // Mapping the width to [-1, 1] multiplies a derivative of this order by (width / 2)^order,
        // so the tolerance is scaled the other way. With width 4 and order 2 the scale is 0.25,
        // and dividing the errors by it makes all orders comparable.
        const double scale = std::pow(2 / width, order);
        const KIVTColStd_Array1OfReal tolerances(1, 1, scale * tolerance);
        evaluator.SetIso(_along, _constant, order);
        if (approx.Perform(dimensions, tolerances, _range.low, _range.high, tables.degreeLimit - 1) != 0) {
            Reset();
            return;
        }
        _lastOrder = order;
        _maxErrors[order] = approx.MaxError(1) / scale;
        _averageErrors[order] = approx.AverageError(1) / scale;
        isWithinTolerance = isWithinTolerance && approx.MaxError(1) <= tolerances(1);
        // One count serves all orders: degrees 5 and 7 give 8 coefficients. Once an order misses
        // its tolerance, the full limit is used.
        _nbCoefficients = isWithinTolerance ? std::max(_nbCoefficients, approx.GetDegree() + 1) : tables.degreeLimit;
        StoreOrder(approx, *tables.basis, order);
        SetEnd(approx.GetFirstConstraints(), order, nodeA);
        SetEnd(approx.GetLastConstraints(), order, nodeB);
    }
    _isApproximated = isWithinTolerance;
    _isComputed = true;
}

void KIVMathApproxIso::Allocate(const KIVMathApproxContext::Tables& tables, int orderAcross) {
    // One row for each component of each order: orders 0 and 1 with three components take six
    // rows.
    const int nbRows = (orderAcross + 1) * kSurfaceDimension;
    _coefficients = new KIVTColStd_HArray2OfReal(1, nbRows, 1, tables.degreeLimit);
    _evenValues = new KIVTColStd_HArray2OfReal(1, nbRows, 0, tables.nbGaussPoints / 2);
    _oddValues = new KIVTColStd_HArray2OfReal(1, nbRows, 0, tables.nbGaussPoints / 2);
}

void KIVMathApproxIso::StoreOrder(const KIVMathSimpleApprox& approx, const KIVMathPolynomialBase& basis, int order) {
    const auto storeByComponent = [order](std::span<const double> interleaved, KIVTColStd_Array2OfReal& table) {
        for (int d = 0; d < kSurfaceDimension; ++d) {
            const std::span<double> row = Row(table, order, d);
            // The approximation stores the components of a point side by side, while the tables
            // keep one component per row: with three components, row[2] of component 1 comes from
            // place 7.
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = interleaved[i * kSurfaceDimension + d];
        }
    };
    // Zero-filled to the full width, because whole rows are copied, including the columns above
    // the degree reached.
    std::vector<double> powers(_coefficients->NbCols() * kSurfaceDimension);
    basis.ToCoefficients(kSurfaceDimension, approx.GetDegree(), approx.GetCoefficients(), powers);
    storeByComponent(powers, *_coefficients);
    storeByComponent(approx.GetEvenValues(), *_evenValues);
    storeByComponent(approx.GetOddValues(), *_oddValues);
}

void KIVMathApproxIso::SetEnd(const KIVTColStd_Array2OfReal& constraints, int order, KIVMathApproxNode& node) const {
    double scale = 1;
    // The constraints are derivatives on [-1, 1]; each order k along the iso needs a factor (2 /
    // length)^k to refer to the real parameter. For length 4, the second derivative is multiplied
    // by 0.25.
    for (int k = 0; k <= constraints.UpperCol(); ++k, scale *= 2 / _range.Length()) {
        const KIVgp_Pnt point(scale * constraints(1, k), scale * constraints(2, k), scale * constraints(3, k));
        // Nodes take the order in U first, so the order along the iso and the one across change
        // places for an iso along V.
        if (_along == kDirU)
            node.SetPoint(k, order, point);
        else
            node.SetPoint(order, k, point);
    }
}
