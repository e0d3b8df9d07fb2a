/*
 * Builds splines from seeded draws, cuts them into one power-basis polynomial per knot span, and
 * feeds those pieces to the library's converters. Constructing CurvePieces or SurfacePieces fills
 * flat argument arrays with the help of PowerSpans; Create passes them to the converter, and
 * Convert copies its result into a new spline before releasing it. The arrays are public, so a
 * caller can alter them between construction and conversion.
 */
#pragma once

#include "DeBoor.h"
#include "Errors.h"
#include "KIVCompPolynomialToPoles.h"
#include "KIVGridPolynomialToPoles.h"
#include "Random.h"

// Random B-splines, their polynomial pieces, and the conversions that should give them back.
namespace support {

/// Uneven clamped knots, with the given continuity at each interior one.
inline SplineKnots RandomKnots(Random& random, int degree, int nbSpans, int continuity) {
    // A knot of multiplicity m leaves degree - m continuous derivatives, hence the subtraction.
    // Degree 3, continuity 1 and two spans give multiplicities 4, 2, 4 once the ends are clamped
    // below.
    SplineKnots result{degree, {random.Uniform(-1, 1)}, std::vector<int>(nbSpans + 1, degree - continuity)};
    // Steps of at least 0.5 keep the knots increasing, so no span is empty.
    for (int k = 0; k < nbSpans; ++k) result.knots.push_back(result.knots.back() + random.Uniform(0.5, 1.5));
    result.mults.front() = result.mults.back() = degree + 1;
    return result;
}

inline std::vector<double> RandomValues(Random& random, int count) {
    std::vector<double> values(count);
    for (double& value : values) value = random.Uniform(-1, 1);
    return values;
}

inline SplineCurve RandomCurve(Random& random, const SplineKnots& knots, int dimension) {
    return {knots, dimension, RandomValues(random, knots.NbPoles() * dimension)};
}

inline SplineSurface RandomSurface(Random& random, const SplineKnots& u, const SplineKnots& v) {
    return {u, v, RandomValues(random, 3 * u.NbPoles() * v.NbPoles())};
}

/// The largest difference; infinite when the lengths differ.
inline double Difference(std::span<const double> a, std::span<const double> b) {
    double worst = a.size() == b.size() ? 0 : HUGE_VAL;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) worst = Worst(worst, std::abs(a[k] - b[k]));
    return worst;
}

/// The spans of one direction as polynomials on [-1, 1].
struct PowerSpans {
    // The name knots in the count initializer means the member, which is already filled at that
    // point.
    explicit PowerSpans(const SplineKnots& source) : knots(source.knots), count(static_cast<int>(knots.size()) - 1) {
        // The clamped ends get an entry too: degree - (degree + 1) = -1.
        for (const int mult : source.mults) continuity.push_back(source.degree - mult);
    }

    double Middle(int span) const { return (knots[span] + knots[span + 1]) / 2; }
    /// Turns a derivative at the middle into a coefficient.
    double Factor(int span, int power) const {
        // With x = middle + h s, where h is half the span, the coefficient of s^n is the nth
        // derivative times h^n / n!, and tgamma(n + 1) is n!. On a span from 0 to 4, power 2 gives
        // 2^2 / 2 = 2.
        return std::pow((knots[span + 1] - knots[span]) / 2, power) / std::tgamma(power + 1);
    }

    // Must stay declared before count, since members are initialized in declaration order.
    std::vector<double> knots;
    int count;
    std::vector<int> continuity;
};

/// The arguments of CreateCompPolynomialToPoles for a curve, with room for one more degree.
struct CurvePieces {
    explicit CurvePieces(const SplineCurve& curve)
        : spans(curve), dimension(curve.dimension), maxDegree(curve.degree + 1), counts(spans.count, curve.degree + 1) {
        for (int span = 0; span < spans.count; ++span) {
            intervals.insert(intervals.end(), {-1, 1});
            for (int power = 0; power <= curve.degree; ++power)
                for (const double value : curve.Eval(spans.Middle(span), power))
                    coefficients.push_back(value * spans.Factor(span, power));
            // Pads the slot of the spare degree, which counts excludes. A converter that read it
            // would carry NaN into its result. Degree 2 in dimension 3 stores 9 values and 3 NaN
            // for each span.
            coefficients.insert(coefficients.end(), dimension, NAN);
        }
    }

    // The caller must release the returned object with Remove, as Convert does.
    KIVCompPolynomialToPoles* Create() const {
        return CreateCompPolynomialToPoles(dimension, spans.count, maxDegree, spans.continuity.data(), counts.data(),
                                           coefficients.data(), intervals.data(), spans.knots.data());
    }

    /// Has no poles when the conversion is not done.
    SplineCurve Convert() const {
        KIVCompPolynomialToPoles* conversion = Create();
        const int nbKnots = conversion->NbKnots();
        SplineCurve curve{{conversion->Degree(), std::vector<double>(nbKnots), std::vector<int>(nbKnots)},
                          dimension,
                          std::vector<double>(conversion->NbPoles() * dimension)};
        conversion->GetResult(curve.knots.data(), curve.mults.data(), curve.poles.data());
        Remove(conversion);
        return curve;
    }

    PowerSpans spans;
    int dimension;
    int maxDegree;
    std::vector<int> counts;
    std::vector<double> coefficients;
    std::vector<double> intervals;
};

/// The arguments of CreateGridPolynomialToPoles for a surface, with room for one more degree each way.
struct SurfacePieces {
    explicit SurfacePieces(const SplineSurface& surface)
        : u(surface.u), v(surface.v), maxUDegree(surface.u.degree + 1), maxVDegree(surface.v.degree + 1) {
        // Patches are stored with u running fastest, so patch (i, j) is number j * u.count + i.
        // Within a patch, the power of v runs faster than that of u.
        for (int j = 0; j < v.count; ++j)
            for (int i = 0; i < u.count; ++i) {
                counts.insert(counts.end(), {surface.u.degree + 1, surface.v.degree + 1});
                for (int p = 0; p <= maxUDegree; ++p)
                    for (int q = 0; q <= maxVDegree; ++q) {
                        // Every patch fills (maxUDegree + 1) * (maxVDegree + 1) terms, with NaN
                        // wherever either power is the spare one. Degrees 2 and 1 give 4 * 3 = 12
                        // terms, of which 3 * 2 = 6 are real.
                        const double factor = p < maxUDegree && q < maxVDegree ? u.Factor(i, p) * v.Factor(j, q) : NAN;
                        const KIVMathVector term = surface.At(u.Middle(i), v.Middle(j), p, q) * factor;
                        coefficients.insert(coefficients.end(), {term.x, term.y, term.z});
                    }
            }
    }

    KIVGridPolynomialToPoles* Create() const {
        // One interval per direction serves all patches, whereas the curve converter takes one for
        // each span.
        const double domain[] = {-1, 1};
        return CreateGridPolynomialToPoles(u.count, v.count, maxUDegree, maxVDegree, u.continuity.data(),
                                           v.continuity.data(), counts.data(), coefficients.data(), domain, domain,
                                           u.knots.data(), v.knots.data());
    }

    /// Has no poles when the conversion is not done.
    SplineSurface Convert() const {
        KIVGridPolynomialToPoles* conversion = Create();
        SplineSurface surface;
        // Otherwise the surface keeps its default state and no result is requested.
        if (conversion->IsDone()) {
            const int nbU = conversion->NbUKnots(), nbV = conversion->NbVKnots();
            surface = {{conversion->UDegree(), std::vector<double>(nbU), std::vector<int>(nbU)},
                       {conversion->VDegree(), std::vector<double>(nbV), std::vector<int>(nbV)},
                       std::vector<double>(3 * conversion->NbUPoles() * conversion->NbVPoles())};
            conversion->GetResult(surface.u.knots.data(), surface.v.knots.data(), surface.u.mults.data(),
                                  surface.v.mults.data(), surface.poles.data());
        }
        Remove(conversion);
        return surface;
    }

    PowerSpans u;
    PowerSpans v;
    int maxUDegree;
    int maxVDegree;
    std::vector<int> counts;
    std::vector<double> coefficients;
};

} // namespace support
