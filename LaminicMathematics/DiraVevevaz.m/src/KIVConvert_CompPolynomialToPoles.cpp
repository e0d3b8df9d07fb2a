/*
 * Joins consecutive polynomial pieces into one B-spline by sampling them and interpolating the
 * samples. The constructor does the whole conversion: Segments checks the description of the
 * pieces and evaluates them, KIVConvert_Knots supplies the knots and the sampling parameters, and
 * InterpolatedPoles solves for the poles. A refused argument or a failed interpolation is traced
 * and leaves the result fields unset, which is why the accessors test IsDone() first.
 */
#include "KIVConvert_CompPolynomialToPoles.h"

#include "KIVBSplCLib.h"
#include "KIVCallerArrays.h"
#include "KIVConvert_Knots.h"
#include "KIVPLib.h"
#include "KIVZMDOutput.h"

namespace {

constexpr const char* kBadArguments = "KIVConvert_CompPolynomialToPoles:bad arguments\n";
constexpr const char* kContinuityTooGreat = "KIVConvert_CompPolynomialToPoles:Continuity is too great\n";
constexpr const char* kInversionProblem = "KIVConvert_CompPolynomialToPoles:inversion_problem\n";

struct Segments {
    /// The highest degree; -1 when the segments are not well described.
    int Degree() const {
        if (count < 1 || maxDegree < 1 || dimension < 1 || intervals.NbCols() != 2) return -1;
        int highest = 0;
        for (int segment = 0; segment < count; ++segment) {
            // A count must lie between 1 and maxDegree + 1; a larger one would run into the
            // coefficients of the next piece.
            if (NbCoefficients(segment) < 1 || NbCoefficients(segment) - 1 > maxDegree) return -1;
            highest = std::max(highest, NbCoefficients(segment) - 1);
        }
        return highest;
    }

    int NbCoefficients(int segment) const { return nbCoefficients(nbCoefficients.Lower() + segment); }

    // Writes `dimension` consecutive doubles, of which `values` is the first.
    void Evaluate(const KIVConvert_Knots::Sample& sample, double& values) const {
        const int row = intervals.LowerRow() + sample.piece, degree = NbCoefficients(sample.piece) - 1;
        // The fraction carries the sample over to the piece's own interval: 0.25 on an interval
        // from -1 to 1 gives t = -0.5.
        const double t = sample.MappedTo(intervals(row, intervals.LowerCol()), intervals(row, intervals.UpperCol()));
        // Pieces are spaced by the highest allowed degree, whatever their own: with maxDegree 3
        // and dimension 2, piece 1 starts at offset 8. The 64-bit one makes the whole product 64
        // bits wide.
        const std::int64_t start = sample.piece * (maxDegree + std::int64_t{1}) * dimension;
        if (start + (degree + 1) * dimension > coefficients.Length()) KIVStandard_Error::Raise();
        KIVPLib::NoDerivativeEvalPolynomial(t, degree, dimension, degree * dimension, coefficients.Items()[start],
                                            values);
    }

    int count;
    int dimension;
    int maxDegree;
    // These are references to the constructor's arguments, so a Segments must not outlive that
    // call.
    const KIVTColStd_Array1OfInteger& nbCoefficients;
    const KIVTColStd_Array1OfReal& coefficients;
    const KIVTColStd_Array2OfReal& intervals;
};

/// Null when the interpolation fails.
Handle_KIVTColStd_HArray2OfReal InterpolatedPoles(const Segments& segments, int degree, const KIVConvert_Knots& knots) {
    const int nbPoles = knots.parameters.Length();
    const Handle_KIVTColStd_HArray2OfReal poles = new KIVTColStd_HArray2OfReal(1, nbPoles, 1, segments.dimension);
    // A parameter that falls on an inner joint is read from the piece that starts there.
    const auto samples = knots.Samples(KIVConvert_Knots::JointSide::Right);
    // The samples fill the table that becomes the poles, because Interpolate works in place. There
    // is one row per parameter, hence as many equations as poles.
    for (int i = 0; i < nbPoles; ++i) segments.Evaluate(samples[i], poles->ChangeValue(i + 1, 1));

    // Order 0 throughout means that the samples are values to pass through, not derivatives.
    const KIVTColStd_Array1OfInteger contactOrders(1, nbPoles, 0);
    int problem = 0;
    KIVBSplCLib::Interpolate(degree, knots.flatKnots, knots.parameters, contactOrders, segments.dimension,
                             poles->Items().data(), problem);
    return problem == 0 ? poles : nullptr;
}

void Trace(const char* reason) {
    KIVZMDOutput::GetOut() << reason;
}

} // namespace

KIVConvert_CompPolynomialToPoles::KIVConvert_CompPolynomialToPoles(int numCurves, int dimension, int maxDegree,
                                                                   const KIVTColStd_Array1OfInteger& continuity,
                                                                   const KIVTColStd_Array1OfInteger& numCoeffPerCurve,
                                                                   const KIVTColStd_Array1OfReal& coefficients,
                                                                   const KIVTColStd_Array2OfReal& polynomialIntervals,
                                                                   const KIVTColStd_Array1OfReal& trueIntervals) {
    const Segments segments{numCurves, dimension, maxDegree, numCoeffPerCurve, coefficients, polynomialIntervals};
    const int degree = segments.Degree();
    if (degree < 0) {
        Trace(kBadArguments);
        return;
    }
    const KIVConvert_Knots knots(degree, numCurves, trueIntervals, continuity);
    if (knots.status != KIVConvert_Knots::Status::Valid) {
        Trace(knots.status == KIVConvert_Knots::Status::ContinuityTooGreat ? kContinuityTooGreat : kBadArguments);
        return;
    }
    _poles = InterpolatedPoles(segments, degree, knots);
    if (!_poles) {
        Trace(kInversionProblem);
        return;
    }
    _knots = knots.knots;
    _mults = knots.mults;
    _degree = degree;
}

// Returns 1 and writes nothing when there is no result, otherwise 0. The caller's buffers must
// hold one knot and one multiplicity per joint, that is numCurves + 1 of each, and `dimension`
// doubles per pole.
int KIVConvert_CompPolynomialToPoles::GetResult(double* knots, int* mults, double* poles) const {
    if (!IsDone()) return 1;
    if (!knots || !mults) KIVStandard_Error::Raise("Pointeur Null");
    std::copy(_knots->begin(), _knots->end(), knots);
    std::copy(_mults->begin(), _mults->end(), mults);
    std::ranges::copy(_poles->Items(), &kiv::Required(poles));
    return 0;
}

void KIVConvert_CompPolynomialToPoles::Knots(Handle_KIVTColStd_HArray1OfReal& knots) const {
    if (IsDone()) knots = _knots;
}

void KIVConvert_CompPolynomialToPoles::Multiplicities(Handle_KIVTColStd_HArray1OfInteger& mults) const {
    if (IsDone()) mults = _mults;
}

void KIVConvert_CompPolynomialToPoles::Poles(Handle_KIVTColStd_HArray2OfReal& poles) const {
    if (IsDone()) poles = _poles;
}

KIVCompPolynomialToPoles* CreateCompPolynomialToPoles(int dimension, int numCurves, int maxDegree,
                                                      const int* continuity, const int* numCoeffPerCurve,
                                                      const double* coefficients, const double* polynomialIntervals,
                                                      const double* trueIntervals) {
    const std::int64_t count = numCurves;
    // The constructor takes the number of curves before the dimension, the reverse of this
    // function. For 2 curves of maxDegree 3 in dimension 3 the caller supplies 3 continuities, 2
    // counts, 24 coefficients, 2 pairs of interval ends and 3 joints. The views last until the
    // constructor returns, which is as long as it reads them.
    return new KIVConvert_CompPolynomialToPoles(
        numCurves, dimension, maxDegree, kiv::ViewOf(continuity, count + 1), kiv::ViewOf(numCoeffPerCurve, count),
        kiv::ViewOf(coefficients, count * (maxDegree + std::int64_t{1}) * dimension),
        kiv::TableOfPairs(polynomialIntervals, count), kiv::ViewOf(trueIntervals, count + 1));
}

// The caller's pointer is null afterwards, so a second call has nothing to delete.
void Remove(KIVCompPolynomialToPoles*& conversion) {
    delete std::exchange(conversion, nullptr);
}
