/*
 * Treats a surface as a product of two curve problems. BuildCache locates the span in each
 * direction, copies the poles of that patch, differentiates along one direction and then the
 * other, and scales the results to Taylor coefficients. Interpolate solves along v, transposes the
 * intermediate poles and solves along u. The curve routines do the numerical work on blocks of
 * coordinates, so one call handles many curves at once.
 */
#include "KIVBSplSLib.h"

#include "KIVBSplCLib.h"

namespace {

/// One direction of the patch that holds a parameter.
struct Direction {
    Direction(double u, double length, bool periodic, int spanDegree, int index,
              const KIVTColStd_Array1OfReal& flatKnots)
        : spanLength(length), degree(spanDegree), localKnots(1, 2 * degree) {
        // Replaces index when the hint names no span, so the local knots and firstPole must be
        // taken afterwards.
        KIVBSplCLib::FindSpanInKnots(degree, flatKnots, nullptr, u, periodic, index, parameter);
        KIVBSplCLib::LocalKnots(degree, index, periodic, flatKnots, nullptr, localKnots.Items().data());
        firstPole = index - flatKnots.Lower() - degree;
    }

    /// The offset of pole k of the patch among those of the surface, which wrap around.
    int PoleOffset(int k, int nbPoles) const {
        // One subtraction suffices for the wrap: with five poles and firstPole 4, the offsets are
        // 4, 0 and 1.
        return firstPole + k < nbPoles ? firstPole + k : firstPole + k - nbPoles;
    }

    /// Replaces degree + 1 blocks of poles by all their derivatives.
    void Derive(int dimension, double& poles) const {
        KIVBSplCLib::SpanDerivatives(parameter, degree, degree, localKnots.Items().data(), dimension, &poles);
    }

    double parameter = 0;
    double spanLength;
    // Must stay declared before localKnots, whose size is taken from it: members are initialised
    // in declaration order.
    int degree;
    int firstPole = 0;
    KIVmath_Vector localKnots;
};

/// The coordinates of the poles of a patch: one row for each pole of the first direction.
KIVmath_Matrix PreparePatch(const Direction& u, const Direction& v, bool isUFirst, const KIVTColgp_Array2OfPnt& poles) {
    // Three coordinates for each pole of the second direction make 3 * (degree + 1) columns,
    // counted from 0.
    KIVmath_Matrix patch(0, (isUFirst ? u : v).degree, 0, 3 * (isUFirst ? v : u).degree + 2);
    for (int i = 0; i <= u.degree; ++i)
        for (int j = 0; j <= v.degree; ++j) {
            // Rows of the surface always run along u; only the place in the patch is swapped when
            // v comes first.
            const KIVgp_Pnt& pole = poles(poles.LowerRow() + u.PoleOffset(i, poles.NbRows()),
                                          poles.LowerCol() + v.PoleOffset(j, poles.NbCols()));
            kiv::ToCoordinates(pole, isUFirst ? &patch(i, 3 * j) : &patch(j, 3 * i));
        }
    return patch;
}

/// Interpolates each column of a table whose row i is to be met at parameters(i). Returns 0 on success.
int InterpolateColumns(int degree, const KIVTColStd_Array1OfReal& flatKnots, const KIVTColStd_Array1OfReal& parameters,
                       KIVTColStd_Array2OfReal& table) {
    // Zero contact orders ask for values, not derivatives.
    const KIVTColStd_Array1OfInteger contactOrders(1, parameters.Length(), 0);
    int problem = 0;
    KIVBSplCLib::Interpolate(degree, flatKnots, parameters, contactOrders, table.NbCols(), table.Items().data(),
                             problem);
    return problem;
}

} // namespace

void KIVBSplSLib::BuildCache(double u, double v, double uSpanLength, double vSpanLength, unsigned int uPeriodic,
                             unsigned int vPeriodic, int uDegree, int vDegree, int uIndex, int vIndex,
                             const KIVTColStd_Array1OfReal& uFlatKnots, const KIVTColStd_Array1OfReal& vFlatKnots,
                             const KIVTColgp_Array2OfPnt& poles, const KIVTColStd_Array2OfReal& weights,
                             KIVTColgp_Array2OfPnt& cachePoles, KIVTColStd_Array2OfReal&) {
    // Absence of weights is recognised by address, so any other array raises, even one of equal
    // weights.
    if (&weights != &NoWeights()) KIVStandard_Error::Raise("Pas de Rationel");
    const Direction alongU(u, uSpanLength, uPeriodic, uDegree, uIndex, uFlatKnots);
    const Direction alongV(v, vSpanLength, vPeriodic, vDegree, vIndex, vFlatKnots);
    // The direction of lower degree comes first, and u on a tie. It fills the columns of
    // cachePoles and the other the rows, so degrees 3 and 2 need four rows and three columns.
    const bool isUFirst = uDegree <= vDegree;
    const Direction& first = isUFirst ? alongU : alongV;
    const Direction& second = isUFirst ? alongV : alongU;

    KIVmath_Matrix patch = PreparePatch(alongU, alongV, isUFirst, poles);
    // Each whole row counts as one block, which differentiates along the first direction for all
    // poles of the second at once. Row j then holds derivative j, and the loop below
    // differentiates it along the second direction.
    first.Derive(patch.ColNumber(), patch(0, 0));
    for (int j = 0; j <= first.degree; ++j) second.Derive(3, patch(j, 0));

    double secondFactor = 1;
    // The factor is updated after each round, so it is the length to the power i - 1 over (i - 1)
    // factorial: 1, 2, 2 for a length of 2.
    for (int i = 1; i <= second.degree + 1; secondFactor *= second.spanLength / i++) {
        double firstFactor = 1;
        for (int j = 1; j <= first.degree + 1; firstFactor *= first.spanLength / j++) {
            const auto derivative = kiv::FromCoordinates<KIVgp_Vec>(&patch(j - 1, 3 * (i - 1)));
            cachePoles(i, j) = KIVgp_Pnt(secondFactor * firstFactor * derivative);
        }
    }
}

void KIVBSplSLib::Interpolate(int uDegree, int vDegree, const KIVTColStd_Array1OfReal& uFlatKnots,
                              const KIVTColStd_Array1OfReal& vFlatKnots, const KIVTColStd_Array1OfReal& uParameters,
                              const KIVTColStd_Array1OfReal& vParameters, KIVTColgp_Array2OfPnt& poles,
                              int& inversionProblem) {
    const int nbU = uParameters.Length(), nbV = vParameters.Length();
    const auto forEachPole = [&](auto action) {
        for (int i = 0; i < nbU; ++i)
            for (int j = 0; j < nbV; ++j) action(i, j);
    };

    // Each row belongs to one v parameter and holds the points of all u parameters, so a single
    // factorisation serves every u.
    KIVTColStd_Array2OfReal byV(0, nbV - 1, 0, 3 * nbU - 1);
    forEachPole([&](int i, int j) { kiv::ToCoordinates(poles(i + 1, j + 1), &byV(j, 3 * i)); });
    inversionProblem = InterpolateColumns(vDegree, vFlatKnots, vParameters, byV);
    // A nonzero result is a row number of the direction that failed, without telling which; poles
    // is still untouched.
    if (inversionProblem != 0) return;

    KIVTColStd_Array2OfReal byU(0, nbU - 1, 0, 3 * nbV - 1);
    // Transposes by whole points, since the rows must now follow the u parameters.
    forEachPole([&](int i, int j) { std::copy_n(&byV(j, 3 * i), 3, &byU(i, 3 * j)); });
    inversionProblem = InterpolateColumns(uDegree, uFlatKnots, uParameters, byU);
    if (inversionProblem != 0) return;

    // Both solutions have succeeded by now, so poles is replaced completely or not at all.
    forEachPole([&](int i, int j) { poles(i + 1, j + 1) = kiv::FromCoordinates<KIVgp_Pnt>(&byU(i, 3 * j)); });
}

KIVTColStd_Array2OfReal& KIVBSplSLib::NoWeights() {
    // One empty array for the whole program, whose address serves as the mark that BuildCache
    // compares with.
    static KIVTColStd_Array2OfReal none(1, 0, 1, 0);
    return none;
}
