/*
 * Holds the knot and span arithmetic beneath curve evaluation. A parameter is first given a span
 * by FindSpanInKnots or FindSpan; FirstPoleIndex and LocalKnots then tell which poles and knots
 * act there, and SpanDerivatives combines them in place. Knots with multiplicities are unrolled by
 * KnotWalk, which also carries periodic sequences past their ends. Nothing is kept between calls.
 */
#include "KIVBSplCLib.h"

#include "KIVmath_Kernels.h"

#include <numeric>

namespace {

using Reals = KIVBSplCLib::Reals;
using Integers = KIVBSplCLib::Integers;

/// Yields the flat knots from a given knot on, forward (step 1) or backward (step -1).
class KnotWalk {
public:
    // Starts one step short of index with no repeats left, so the first Next advances onto it. The
    // arrays are held by reference and must outlive the walk.
    KnotWalk(const Reals& knots, const Integers& mults, bool periodic, int index, int step)
        : _knots(knots), _mults(mults), _periodic(periodic), _index(index - step), _step(step) {}

    // The loop passes over knots whose multiplicity is zero.
    double Next() {
        while (_repeats <= 0) Advance();
        --_repeats;
        return _knots(_index) + _shift;
    }

private:
    void Advance() {
        _index += _step;
        // The first and the last knot are the same one, a period apart.
        if (_periodic && (_index < _knots.Lower() || _index > _knots.Upper())) {
            // With knots 0, 1, 3 at indexes 1 to 3, stepping forward to 4 lands on index 2 with a
            // shift of 3, so 4 follows 3.
            _index -= _step * (_knots.Length() - 1);
            _shift += _step * (_knots(_knots.Upper()) - _knots(_knots.Lower()));
        }
        _repeats = _mults(_index);
    }

    const Reals& _knots;
    const Integers& _mults;
    bool _periodic;
    int _index;
    int _step;
    int _repeats = 0;
    double _shift = 0;
};

/// The knot at which the multiplicities, summed from the given end inward, exceed the degree.
int DomainEnd(int degree, const Integers& mults, int index, int step) {
    // Degree 2 with multiplicities of 1 stops at the third knot, while a first multiplicity of 3
    // stops at once. The multiplicities must add up to more than the degree.
    for (int sum = mults(index); sum <= degree; sum += mults(index)) index += step;
    return index;
}

double IntoPeriod(double u, double first, double last) {
    const double period = last - first;
    // Rounding up removes just enough periods: in [0, 3], 7.5 becomes 1.5 and 6 becomes 3, the end
    // itself.
    if (u > last) return u - period * std::ceil((u - last) / period);
    if (u < first) return u + period * std::ceil((first - u) / period);
    return u;
}

} // namespace

void KIVBSplCLib::FlatKnotSequence(const Reals& knots, const Integers& mults, int degree, bool periodic,
                                   Reals& flatKnots) {
    // Leaves room so that the last copy of the first knot falls on index degree + 1, where the
    // domain starts: degree 3 and multiplicity 1 need three knots before it.
    const int nbBefore = periodic ? degree - mults(mults.Lower()) + 1 : 0;
    const int last = periodic ? flatKnots.Upper() : std::accumulate(mults.begin(), mults.end(), 0);
    KnotWalk forward(knots, mults, periodic, knots.Lower(), 1);
    for (int i = nbBefore + 1; i <= last; ++i) flatKnots(i) = forward.Next();
    // Starting below the first knot makes the walk wrap at once to the last knot but one, so the
    // shared end knot is not repeated.
    KnotWalk backward(knots, mults, periodic, knots.Lower() - 1, -1);
    for (int i = nbBefore; i >= 1; --i) flatKnots(i) = backward.Next();
}

void KIVBSplCLib::AverageKnots(int degree, const Reals& flatKnots, Reals& parameters) {
    for (int i = parameters.Lower(); i <= parameters.Upper(); ++i) {
        double sum = 0;
        for (int k = 1; k <= degree; ++k) sum += flatKnots(i + k);
        // Degree 2 on 0, 0, 0, 1, 1, 1 gives 0, 0.5 and 1.
        parameters(i) = degree > 0 ? sum / degree : (flatKnots(i) + flatKnots(i + 1)) / 2;
    }
}

void KIVBSplCLib::FindSpan(const Reals& knots, double u, bool periodic, int k1, int k2, int& index, double& newU,
                           double uFirst, double uLast) {
    newU = periodic ? IntoPeriod(u, uFirst, uLast) : u;
    // Measured at the u passed in, since reduction into the period does not remove the coarser
    // rounding of a large u.
    const double spacing = std::nextafter(std::abs(u), KIVdoubleMax) - std::abs(u);
    const int firstSpan = std::min(k1, k2), lastSpan = std::max(k1, k2) - 1;

    // Finds the last knot strictly below newU; the next line moves on when the following knot
    // equals it within the tolerance.
    index = knots.Lower() - 1 + static_cast<int>(std::lower_bound(knots.begin(), knots.end(), newU) - knots.begin());
    if (index < knots.Upper() && std::abs(newU - knots(index + 1)) <= spacing) ++index;
    // A parameter outside the domain, or at its end, takes the nearest span. The loop below then
    // leaves spans of no length.
    index = std::min(std::max(index, firstSpan), lastSpan);
    while (index < lastSpan && std::abs(knots(index + 1) - knots(index)) <= spacing) ++index;
}

void KIVBSplCLib::FindSpanInKnots(int degree, const Reals& knots, const Integers* mults, double u, bool periodic,
                                  int& index, double& newU) {
    int first = knots.Lower(), last = knots.Upper();
    if (!mults) {
        first += degree;
        last -= degree;
    } else if (!periodic) {
        first = DomainEnd(degree, *mults, first, 1);
        last = DomainEnd(degree, *mults, last, -1);
    }
    // A valid hint is kept without testing u against it, so u may lie outside that span and is not
    // brought into the period.
    if (index >= first && index < last && knots(index) < knots(index + 1))
        newU = u;
    else
        FindSpan(knots, u, periodic, first, last, index, newU, knots(first), knots(last));
}

void KIVBSplCLib::FindSpanInFlatKnots(int degree, const Reals& flatKnots, double u, bool periodic, int k1, int k2,
                                      int& index, double& newU) {
    FindSpan(flatKnots, u, periodic, k1, k2, index, newU, flatKnots(flatKnots.Lower() + degree),
             flatKnots(flatKnots.Upper() - degree));
}

int KIVBSplCLib::FirstPoleIndex(int degree, int index, bool periodic, const Integers& mults) {
    int sum = 0;
    for (int k = mults.Lower(); k <= index; ++k) sum += mults(k);
    // Degree 2 with multiplicities 3, 1, 3 gives 4 - 3 = 1 for the span at index 2.
    return sum - (periodic ? mults(mults.Lower()) : degree + 1);
}

int KIVBSplCLib::HasUnequalWeights(const Reals& weights, int from, int to) {
    const auto weight = [&](int index) {
        return weights(weights.Lower() + (index - weights.Lower()) % weights.Length());
    };
    for (int index = from; index < to; ++index)
        if (weight(index) != weight(index + 1)) return 1;
    return 0;
}

void KIVBSplCLib::LocalKnots(int degree, int index, bool periodic, const Reals& knots, const Integers* mults,
                             double* localKnots) {
    if (!mults) {
        // Entry degree - 1 is the start of the span and entry degree its end, in both branches.
        for (int k = 0; k < 2 * degree; ++k) localKnots[k] = knots(index - degree + 1 + k);
        return;
    }
    KnotWalk backward(knots, *mults, periodic, index, -1), forward(knots, *mults, periodic, index + 1, 1);
    for (int k = 0; k < degree; ++k) {
        localKnots[degree - 1 - k] = backward.Next();
        localKnots[degree + k] = forward.Next();
    }
}

void KIVBSplCLib::SpanDerivatives(double u, int degree, int n, const double* localKnots, int dimension, double* poles) {
    const auto pole = [&](int index) { return kiv::Block(poles, index, dimension); };

    // Divided differences turn the poles into the coefficients of a Newton form ...
    for (int i = 0; i < degree; ++i)
        for (int j = degree - 1; j >= i; --j) {
            // Going down in j keeps pole(j) at its value from the previous round. The divisor
            // covers at least the span itself, so it is positive when the span has length. For
            // degree 1, knots 0 and 2 and poles 10 and 14, the second pole becomes 2; at u = 0.5
            // the first then becomes 11.
            kiv::AddScaled(pole(j + 1), -1, pole(j));
            kiv::Scale(pole(j + 1), 1 / (localKnots[j + degree - i] - localKnots[j]));
        }
    // ... whose nodes are moved to u one by one.
    for (int i = 0; i < degree; ++i)
        for (int j = i; j >= 0; --j) kiv::AddScaled(pole(j), u - localKnots[i], pole(j + 1));

    double factor = 1;
    for (int order = 1; order <= std::min(n, degree); ++order) {
        // A cubic scales its derivatives by 3, 6 and 6.
        factor *= degree - order + 1;
        kiv::Scale(pole(order), factor);
    }
}
