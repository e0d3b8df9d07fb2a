/*
 * Approximates a set of 2D and 3D curves over one interval by polynomial segments with common
 * knots, and converts them to poles, knots and multiplicities. Perform drives it: Approximation
 * fits and cuts from left to right, ComputeKnotContinuity then settles how smoothly neighbours
 * join and raises their errors, and ConvertToPoles builds the curve that GetResult reads. The
 * subspaces share one coefficient array, 2D ones first. Settings have to be made before Perform,
 * and the continuity before the degree, whose lower bound depends on it.
 */
#include "KIVMathApproxXImp.h"

#include "KIVLaminicMathStaticMethods.h"
#include "KIVMathApproxOperators.h"
#include "KIVMathApproxTypes.h"
#include "KIVPLib.h"
#include "KIVTolerance.h"
#include "KIVZMDOutput.h"

namespace {

constexpr double kMinIntervalLength = 1e-9;
constexpr double kNegligibleJump = 1e-9; // relative to the derivative
constexpr double kJumpShare = 0.01;      // of the tolerance, that smoothing a knot may cost

int ReportNotDone() {
    return KIV_REPORT("Approx Not Done", kiv::kFailure);
}

bool AreFinite(std::span<const double> values) {
    return std::ranges::all_of(values, [](double value) { return std::isfinite(value); });
}

double Largest(std::span<const double> values) {
    double largest = 0;
    for (const double value : values) largest = std::max(largest, std::abs(value));
    return largest;
}

/// The sum over the coordinates of the jump between two derivatives; 0 when it is mere rounding.
double Jump(const double* before, double scaleBefore, const double* after, double scaleAfter, int dimension) {
    // The size is about twice the derivative when both sides agree. For 1 and 1.000000001 the jump
    // of 1e-9 is below 1e-9 * 2 and counts as 0; for 1 and -1 the size is 0 and the jump of 2
    // stands.
    double jump = 0, size = 0;
    for (int d = 0; d < dimension; ++d) {
        jump += std::abs(before[d] * scaleBefore - after[d] * scaleAfter);
        size += std::abs(before[d] * scaleBefore + after[d] * scaleAfter);
    }
    return jump <= kNegligibleJump * size ? 0 : jump;
}

} // namespace

KIVMathApproxXImp::KIVMathApproxXImp(const KIVMathInterval& interval, KIVMathApproxFunctionX* iFunc)
    : _interval(interval), _evaluator(iFunc, interval) {
    KIV_ASSERT(NULL != iFunc);
    const int nb1d = iFunc->NbSubSpaces(1), nb2d = iFunc->NbSubSpaces(2), nb3d = iFunc->NbSubSpaces(3);
    iFunc->Prepare();
    if (nb1d > 0) KIVLaminicMathStaticMethods::ThrowInternalError();

    // A negative count is remembered for Perform to refuse, and clamped to 0 here so that the
    // arrays can still be sized.
    _hasNegativeCount = std::min({nb1d, nb2d, nb3d}) < 0;
    _nb2d = std::max(nb2d, 0);
    _nb3d = std::max(nb3d, 0);
    _dimensions = KIVTColStd_Array1OfInteger(1, _nb2d + _nb3d, 3);
    std::fill_n(_dimensions.begin(), _nb2d, 2);
    _tolerances = _maxErrors = KIVTColStd_Array1OfReal(1, _nb2d + _nb3d);
}

int KIVMathApproxXImp::SubSpace(int dimension, int index) const {
    if (index < 1 || index > NbSubSpaces(dimension)) KIVStandard_Error::Raise();
    // With two 2D subspaces, the first 3D one is number 3.
    return dimension == 2 ? index : _nb2d + index;
}

int KIVMathApproxXImp::SetTolerance(int dimension, int index, double tolerance) {
    const bool isKnown = dimension >= 1 && dimension <= 3;
    // An unknown dimension comes back as a failure, whereas an index out of range raises an error
    // in SubSpace.
    if (isKnown) _tolerances(SubSpace(dimension, index)) = tolerance;
    KIVZMDOutput::GetOut() << " KIVMathApproxXImp Tol [ " << index << " ] = " << tolerance << '\n';
    return isKnown ? 0 : kiv::kFailure;
}

int KIVMathApproxXImp::SetContinuity(int continuity) {
    return kiv::StoreIf(kiv::IsContinuity(continuity), continuity, _continuity);
}

int KIVMathApproxXImp::SetDegree(int maxDegree, int maxSegments, int code) {
    // The three settings are judged separately, so a refused one does not stop the others. The
    // degree must leave room for the 2 * _continuity + 2 Hermite terms: with continuity 2 it may
    // be 5 to 14.
    return kiv::StoreIf(maxDegree > 2 * _continuity && maxDegree <= kiv::kMaxApproxDegree, maxDegree, _maxDegree) +
           kiv::StoreIf(maxSegments >= 1, maxSegments, _maxSegments) + kiv::StoreIf(code >= 1, code, _precisionCode);
}

int KIVMathApproxXImp::Perform() {
    if (_hasNegativeCount || _dimensions.Length() < 1 || _interval.Length() < 0 || _maxDegree < 2) return kiv::kFailure;
    if (!kiv::AreTolerances(_tolerances)) return kiv::kFailure;
    for (int index = 1; index <= _nb3d; ++index)
        KIVZMDOutput::GetOut() << " KIVMathApproxXImp Tol3D [ " << index << " ] = " << _tolerances(SubSpace(3, index))
                               << '\n';

    std::vector<Segment> segments;
    if (const int status = Approximation(segments)) return status;
    if (_continuity > 0)
        for (std::size_t i = 1; i < segments.size(); ++i) ComputeKnotContinuity(segments[i - 1], segments[i]);
    return ConvertToPoles(segments);
}

/// Works from left to right, cutting the current segment until it is good enough or can be cut no more.
int KIVMathApproxXImp::Approximation(std::vector<Segment>& segments) {
    if (!std::isfinite(_interval.Length()) || _interval.Length() < kMinIntervalLength) return ReportNotDone();
    // Continuity 0, 1 or 2 selects the enumerator with the value 0, 2 or 4.
    const auto constraintCode = static_cast<KIVGeomAbs_Shape>(2 * _continuity);
    int nbGaussPoints = 0, workDegree = 0;
    KIVPLib::JacobiParameters(constraintCode, _maxDegree, _precisionCode, nbGaussPoints, workDegree);
    const Handle_KIVMathJacobiPolynomialX basis = new KIVMathJacobiPolynomialX(workDegree, constraintCode);
    KIVMathSimpleApprox approx(TotalDimension(), _dimensions.Length(), nbGaussPoints, basis, _evaluator);

    // Used as a stack. On 0 to 8, a cut at 4 gives {8, 4} and the fit restarts on 0 to 4; once
    // that is accepted, 4 is popped and the next range is 4 to 8.
    std::vector<double> pendingEnds = {_interval.high}; // the nearest last
    while (!pendingEnds.empty()) {
        const KIVMathInterval range(segments.empty() ? _interval.low : segments.back().range.high, pendingEnds.back());
        approx.Perform(_dimensions, _tolerances, range.low, range.high, _maxDegree);
        if (!approx.IsDone()) return ReportNotDone();

        // Finished and pending intervals together are the segments there would be without another
        // cut, so comparing this with _maxSegments also bounds the loop.
        const auto nbIntervals = std::ssize(segments) + std::ssize(pendingEnds);
        // All Hermite terms are kept at first, because they carry the end values and derivatives
        // by which neighbours join.
        int degree = std::max(approx.GetDegree(), 2 * _continuity + 1);
        if (!IsWithinTolerance(ErrorsAt(approx, degree))) {
            // Without a usable cut, or with the segments used up, the fit is accepted out of
            // tolerance and its real errors are recorded.
            const auto cut = kiv::AskCut(_cutting ? *_cutting : _defaultCutting, range);
            if (cut && nbIntervals < _maxSegments) {
                pendingEnds.push_back(*cut);
                continue;
            }
        }
        if (nbIntervals == 1) degree = LoneSegmentDegree(approx);
        // Sized for _maxDegree rather than the segment's degree, since ConvertToPoles packs the
        // segments as blocks of equal length.
        std::vector<double> powers((_maxDegree + 1) * TotalDimension());
        basis->ToCoefficients(TotalDimension(), degree, approx.GetCoefficients(), powers);
        segments.push_back({range, degree, std::move(powers), ErrorsAt(approx, degree)});
        pendingEnds.pop_back();
    }
    return 0;
}

bool KIVMathApproxXImp::IsWithinTolerance(const KIVTColStd_Array1OfReal& errors) const {
    // An error equal to its tolerance passes; a NaN error does not.
    return std::equal(errors.begin(), errors.end(), _tolerances.begin(), std::less_equal<>());
}

/// The errors of the subspaces, with the Hermite terms above the given degree.
KIVTColStd_Array1OfReal KIVMathApproxXImp::ErrorsAt(const KIVMathSimpleApprox& approx, int degree) const {
    KIVTColStd_Array1OfReal errors(1, _dimensions.Length());
    for (int s = 1; s <= errors.Length(); ++s) {
        errors(s) = approx.MaxError(s);
        // With continuity 1 and degree 1, the magnitudes of terms 2 and 3 are added. From degree 2
        // * _continuity + 1 up, nothing is.
        for (int n = degree + 1; n <= 2 * _continuity + 1; ++n)
            for (int d = 0; d < _dimensions(s); ++d)
                errors(s) += std::abs(approx.GetCoefficients()[n * TotalDimension() + FirstComponent(s) + d]);
    }
    return errors;
}

/// A curve without joints may drop small Hermite terms, but they are not small beside every tolerance.
int KIVMathApproxXImp::LoneSegmentDegree(const KIVMathSimpleApprox& approx) const {
    // Starts from the degree that the fit asks for and restores Hermite terms until the errors
    // fit, at the latest up to 2 * _continuity + 1. With continuity 2 and a fitted degree of 1,
    // the result lies from 1 to 5.
    int degree = approx.GetDegree();
    while (degree <= 2 * _continuity && !IsWithinTolerance(ErrorsAt(approx, degree))) ++degree;
    return degree;
}

/// Raises the continuity of a knot for as long as the derivatives join, and charges what jump remains to the errors.
void KIVMathApproxXImp::ComputeKnotContinuity(Segment& before, Segment& after) const {
    const double lengthBefore = before.range.Length(), lengthAfter = after.range.Length();
    // Both lengths are divisors below.
    if (std::min(lengthBefore, lengthAfter) <= KIVGetDefaultTolerance().GetEpsilon())
        KIVLaminicMathStaticMethods::ThrowInternalError();

    const int size = TotalDimension(), nbSubSpaces = _dimensions.Length();
    std::vector<double> end((_continuity + 1) * size), start(end.size());
    // The knot is at +1 for the segment before it and at -1 for the one after.
    KIVPLib::EvalPolynomial(1, _continuity, before.degree, size, before.powers[0], end[0]);
    KIVPLib::EvalPolynomial(-1, _continuity, after.degree, size, after.powers[0], start[0]);

    KIVTColStd_Array1OfReal jumps(1, nbSubSpaces);
    for (int order = 1; order <= _continuity; ++order) {
        const double costBefore = std::pow(lengthBefore, order), costAfter = std::pow(lengthAfter, order);
        for (int s = 1; s <= nbSubSpaces; ++s) {
            const int first = order * size + FirstComponent(s);
            // The derivatives are taken on -1 to 1, so those of order k are multiplied by (2 /
            // length)^k to compare them in the real parameter: for length 4 a slope is halved.
            jumps(s) = Jump(&end[first], std::pow(2 / lengthBefore, order), &start[first],
                            std::pow(2 / lengthAfter, order), _dimensions(s));
            // For lengths 4 and 2, a slope jump of 0.001 costs 0.004 at most, which a tolerance of
            // 1 allows, as its share is 0.01. With tolerance 0 a jump passes if it is mere
            // rounding. The first order that fails ends the work, since higher ones need it.
            if (jumps(s) > 0 && std::max(costBefore, costAfter) * jumps(s) > kJumpShare * _tolerances(s)) return;
        }
        after.continuityBefore = order;
        for (int s = 1; s <= nbSubSpaces; ++s) {
            before.errors(s) += costBefore * jumps(s);
            after.errors(s) += costAfter * jumps(s);
        }
    }
}

int KIVMathApproxXImp::ConvertToPoles(const std::vector<Segment>& segments) {
    const int count = static_cast<int>(segments.size());
    KIVTColStd_Array1OfInteger continuities(1, count), nbCoefficients(1, count);
    // The knots are filled with the start of the interval, so the loop has to set just the ends of
    // the segments.
    KIVTColStd_Array1OfReal knots(1, count + 1, _interval.low), maxErrors(1, _dimensions.Length());
    KIVTColStd_Array1OfReal coefficients(
        1, KIVTColStd_Array1OfReal::CheckedLength(1, count * std::ssize(segments[0].powers)));
    KIVTColStd_Array2OfReal polynomialIntervals(1, count, 1, 2, 1.0);
    double* next = coefficients.begin();
    bool areErrorsFinite = true;
    for (int i = 1; i <= count; ++i) {
        const Segment& segment = segments[i - 1];
        continuities(i) = segment.continuityBefore;
        // The extra coefficient exists, as the powers have room for _maxDegree, which Perform
        // requires to be at least 2.
        nbCoefficients(i) = std::max(segment.degree, 1) + 1; // a constant passes as a line
        knots(i + 1) = segment.range.high;
        polynomialIntervals(i, 1) = -1;
        next = std::ranges::copy(segment.powers, next).out;
        // Tested before the maximum is taken, because std::max would let a NaN error vanish here.
        areErrorsFinite = areErrorsFinite && AreFinite(segment.errors.Items());
        for (int s = 1; s <= maxErrors.Length(); ++s) maxErrors(s) = std::max(maxErrors(s), segment.errors(s));
    }

    auto curve = std::make_unique<KIVConvert_CompPolynomialToPoles>(
        count, TotalDimension(), _maxDegree, continuities, nbCoefficients, coefficients, polynomialIntervals, knots);
    if (!curve->IsDone()) return ReportNotDone();
    Handle_KIVTColStd_HArray2OfReal poles;
    curve->Poles(poles);
    if (!areErrorsFinite || !AreFinite(poles->Items()))
        return KIV_REPORT("The curve or its error is not finite", kiv::kFailure);
    // Zero errors and a curve that is zero throughout pass. Single poles may be tiny as long as
    // the largest is not. The test for finite poles comes first because Largest skips NaN.
    if (std::ranges::any_of(maxErrors.Items(), kiv::IsBelowNormal) || kiv::IsBelowNormal(Largest(poles->Items())))
        return KIV_REPORT("The curve or its error is below the normal range", kiv::kFailure);
    // The members change after the last check, so a failed conversion leaves the former result in
    // place.
    _curve = std::move(curve);
    _maxErrors = std::move(maxErrors);
    return 0;
}

int KIVMathApproxXImp::GetResult(int dimension, int index, int& degree, int& nbKnots, int& nbPoles, double* knots,
                                 int* multiplicities, double* poles) {
    if (!knots || !multiplicities || !poles || !_curve) return KIV_REPORT_NULL(kiv::kNullInput);
    Handle_KIVTColStd_HArray1OfReal ownKnots;
    Handle_KIVTColStd_HArray1OfInteger ownMultiplicities;
    _curve->Knots(ownKnots);
    _curve->Multiplicities(ownMultiplicities);
    degree = _curve->Degree();
    nbKnots = _curve->NbKnots();
    std::ranges::copy(ownKnots->Items(), knots);
    std::ranges::copy(ownMultiplicities->Items(), multiplicities);
    // By now the degree, knots and multiplicities are filled in, even for a subspace that is
    // refused; nbPoles and the poles are not.
    if ((dimension != 2 && dimension != 3) || index > NbSubSpaces(dimension)) return kiv::kFailure;

    // Components count from 0 and columns from 1: after a single 2D subspace, the first 3D one
    // starts at column 3. The caller's array receives dimension * nbPoles values, pole by pole.
    const int firstColumn = FirstComponent(SubSpace(dimension, index)) + 1;
    Handle_KIVTColStd_HArray2OfReal allPoles;
    _curve->Poles(allPoles);
    nbPoles = _curve->NbPoles();
    for (int pole = 1; pole <= nbPoles; ++pole)
        poles = std::copy_n(&allPoles->Value(pole, firstColumn), dimension, poles);
    return 0;
}

double KIVMathApproxXImp::GetMaxError(int dimension, int index) {
    // An unknown dimension, or an index that is too high, gives 0, which looks like an exact fit;
    // an index below 1 raises an error.
    if (dimension < 1 || dimension > 3 || index > NbSubSpaces(dimension)) return 0;
    return _maxErrors(SubSpace(dimension, index));
}

KIVMathApproxX* CreateKIVMathApproxX(const KIVMathInterval& interval, KIVMathApproxFunctionX* function) {
    return kiv::CreateOrNull<KIVMathApproxXImp>(interval, function);
}

void RemoveKIVMathApproxX(KIVMathApproxX* approximator) {
    // The message tells callers to use delete directly. A null pointer is harmless here.
    KIVZMDOutput::GetOut() << "Ne plus utiliser le RemoveKIVMathApproxX => Appeler le delete ! \n";
    delete approximator;
}
