#pragma once

#include "KIVMathApproxContext.h"
#include "KIVMathApproxEvaluatorIsoFunctionXY.h"
#include "KIVMathApproxNode.h"

class KIVMathSimpleApprox;

/// One side of a patch, approximated as a curve together with the function's derivatives across it. The two patches
/// that share it are built on the same polynomials, and so join exactly. Copies share the arrays.
class KIVMathApproxIso {
public:
    /// The side of the whole domain that an iso lies on.
    enum Side { kInterior, kLowV, kHighV, kLowU, kHighU };

    KIVMathApproxIso(KIVMathApproxDirection along, double constant, const KIVMathInterval& range, Side position)
        : _along(along), _constant(constant), _range(range), _position(position) {}

    /// The direction in which it runs; the other parameter is constant.
    KIVMathApproxDirection Along() const { return _along; }
    double Constant() const { return _constant; }
    Side Position() const { return _position; }
    const KIVMathInterval& Range() const { return _range; }
    double FirstBound() const { return _range.low; }
    double LastBound() const { return _range.high; }
    void SetRange(double a, double b) { _range = {a, b}; }

    /// Approximates the orders across that are not yet done, and writes the derivatives at its ends into the nodes.
    /// Unless forced, it stops after the first order that misses the tolerance.
    ///
    /// \param width The widest patch across the iso, which sets how much the errors of the derivatives weigh.
    void MakeApprox(const KIVMathApproxContext& context, double width, KIVMathApproxEvaluatorIsoFunctionXY& evaluator,
                    KIVMathApproxNode& nodeA, KIVMathApproxNode& nodeB, bool force);

    /// Within tolerance, or accepted as it is.
    bool IsApproximated() const { return _isApproximated; }
    /// False when the function failed. Nothing below may be read unless this holds.
    bool IsComputed() const { return _isComputed; }
    void Accept() { _isApproximated = _isComputed; }
    void Reset() { *this = KIVMathApproxIso(_along, _constant, _range, _position); }

    /// The largest number over the orders.
    int NbCoefficients() const { return _nbCoefficients; }
    /// In power form on [-1, 1], for an order across and a component from 0.
    std::span<const double> Coefficients(int order, int d) const {
        return Row(*_coefficients, order, d).first(_nbCoefficients);
    }
    /// The sum, and the difference, of what the Hermite part leaves at plus and minus each Gauss root; entry 0 is 0.
    std::span<const double> EvenValues(int order, int d) const { return Row(*_evenValues, order, d); }
    std::span<const double> OddValues(int order, int d) const { return Row(*_oddValues, order, d); }
    /// By order across, as distances; 0 for the orders not done.
    const std::array<double, 3>& MaxErrors() const { return _maxErrors; }
    const std::array<double, 3>& AverageErrors() const { return _averageErrors; }

private:
    static std::span<double> Row(KIVTColStd_Array2OfReal& table, int order, int d) {
        return table.Items().subspan((order * kiv::kSurfaceDimension + d) * table.NbCols(), table.NbCols());
    }

    void Allocate(const KIVMathApproxContext::Tables& tables, int orderAcross);
    void StoreOrder(const KIVMathSimpleApprox& approx, const KIVMathPolynomialBase& basis, int order);
    void SetEnd(const KIVTColStd_Array2OfReal& constraints, int order, KIVMathApproxNode& node) const;

    KIVMathApproxDirection _along;
    double _constant;
    KIVMathInterval _range;
    Side _position;
    Handle_KIVTColStd_HArray2OfReal _coefficients;
    Handle_KIVTColStd_HArray2OfReal _evenValues;
    Handle_KIVTColStd_HArray2OfReal _oddValues;
    std::array<double, 3> _maxErrors = {};
    std::array<double, 3> _averageErrors = {};
    int _nbCoefficients = 0;
    int _lastOrder = -1;
    bool _isApproximated = false;
    bool _isComputed = false;
};
