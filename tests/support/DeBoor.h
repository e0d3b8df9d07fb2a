#pragma once

#include "KIVMathVector.h"

#include <algorithm>
#include <span>
#include <vector>

// B-spline evaluation by de Boor's algorithm, independent of the library's own.
namespace support {

/// The degree and the distinct knots of one direction.
struct SplineKnots {
    int degree = 0;
    std::vector<double> knots;
    std::vector<int> mults;

    std::vector<double> Flat() const {
        std::vector<double> flat;
        for (std::size_t k = 0; k < knots.size(); ++k) flat.insert(flat.end(), mults[k], knots[k]);
        return flat;
    }
    int NbPoles() const { return static_cast<int>(Flat().size()) - degree - 1; }
};

/// The index, from 0, of the flat knot that starts the span of u: the right one at a knot, the nearest outside.
inline int SpanOf(int degree, std::span<const double> flat, double u) {
    return static_cast<int>(std::upper_bound(flat.begin() + degree + 1, flat.end() - degree - 1, u) - flat.begin()) - 1;
}

/// A derivative at u from the degree + 1 poles, of any dimension, that act on the given span.
inline std::vector<double> DeBoor(int degree, std::span<const double> flat, int span, std::vector<double> poles,
                                  double u, int order) {
    const int dimension = static_cast<int>(poles.size()) / (degree + 1);
    if (order > degree) return std::vector<double>(dimension);
    // The first `order` rounds take differences, the others blend.
    for (int round = 1; round <= degree; ++round)
        for (int j = degree; j >= round; --j) {
            const double start = flat[span - degree + j], end = flat[span + 1 + j - round];
            const double right = (round <= order ? degree + 1 - round : u - start) / (end - start);
            const double left = round <= order ? -right : 1 - right;
            for (int c = j * dimension; c < (j + 1) * dimension; ++c)
                poles[c] = left * poles[c - dimension] + right * poles[c];
        }
    return {poles.end() - dimension, poles.end()};
}

/// A curve of any dimension, whose coordinates are listed pole by pole.
struct SplineCurve : SplineKnots {
    int dimension = 3;
    std::vector<double> poles;

    /// The value, or a derivative.
    std::vector<double> Eval(double u, int order = 0) const {
        const std::vector<double> flat = Flat();
        const int span = SpanOf(degree, flat, u);
        const auto first = poles.begin() + (span - degree) * dimension;
        return DeBoor(degree, flat, span, {first, first + (degree + 1) * dimension}, u, order);
    }

    /// The same for a 2-D or 3-D curve.
    KIVMathVector At(double u, int order = 0) const {
        const std::vector<double> value = Eval(u, order);
        return {value[0], value[1], dimension > 2 ? value[2] : 0};
    }
};

/// A surface in space, whose poles are (x, y, z) triples with the V index running fastest.
struct SplineSurface {
    SplineKnots u;
    SplineKnots v;
    std::vector<double> poles;

    /// The value, or a mixed derivative.
    KIVMathVector At(double s, double t, int uOrder = 0, int vOrder = 0) const {
        const std::vector<double> uFlat = u.Flat(), vFlat = v.Flat();
        const int uSpan = SpanOf(u.degree, uFlat, s), vSpan = SpanOf(v.degree, vFlat, t), nbV = v.NbPoles();
        std::vector<double> patch;
        for (int i = uSpan - u.degree; i <= uSpan; ++i) {
            const auto first = poles.begin() + 3 * (i * nbV + vSpan - v.degree);
            patch.insert(patch.end(), first, first + 3 * (v.degree + 1));
        }
        const auto value = DeBoor(v.degree, vFlat, vSpan, DeBoor(u.degree, uFlat, uSpan, patch, s, uOrder), t, vOrder);
        return {value[0], value[1], value[2]};
    }
};

} // namespace support
