/*
 * Turns a computed patch into its final polynomial in powers of s and t on the square from -1 to
 * 1, and later judges it. Finalise adds the Jacobi part and the blended boundary in a PowerForm,
 * charges the errors of the sides, trims the degrees and stores the coefficients with the
 * components interleaved. It does so once and in that order, because the trimming reads the error
 * that the sides have just raised. CheckCriterion regroups the coefficients by component for a
 * caller's criterion and, when that refuses, works out where to cut.
 */
#include "KIVMathApproxPatch.h"

#include "KIVLaminicMathStaticMethods.h"
#include "KIVMathPolynomXY.h"
#include "KIVPLib.h"

using kiv::kSurfaceDimension;

namespace {

constexpr double kNegligibleShare = 1e-6; // of the smallest tolerance
constexpr double kNearSideShare = 0.05;   // of the width of the patch
constexpr double kSliverRatio = 20.1;

} // namespace

/// The polynomial while it is added up, in the layout of KIVMathJacobiPolynomialXY::ToCoefficients.
class KIVMathApproxPatch::PowerForm {
public:
    // Takes counts of coefficients, not degrees. The items start at zero, so products can simply
    // be added.
    PowerForm(int nbU, int nbV) : _nbU(nbU), _nbV(nbV), _items(kSurfaceDimension * nbU * nbV) {}

    std::span<double> Items() { return _items; }
    double operator()(int d, int i, int j) const { return _items[Offset(d, i, j)]; }

    /// Adds factor * g(s) * h(t) to component d.
    void AddProduct(int d, double factor, std::span<const double> g, std::span<const double> h) {
        // Both lists go by rising power, g at most _nbU long and h at most _nbV. With g = {1, 2},
        // h = {0, 3} and factor 2, the row of t gains 6 + 12s.
        for (int j = 0; j < std::ssize(h); ++j) {
            const double height = factor * h[j];
            const auto row = Items().subspan(Offset(d, 0, j), _nbU);
            for (std::size_t i = 0; i < g.size(); ++i) row[i] += height * g[i];
        }
    }

    /// The sum of the magnitudes of all the terms with the given power in one direction.
    double Magnitude(KIVMathApproxDirection direction, int power) const {
        // Since |s| and |t| stay within 1, dropping these terms moves the surface by no more than
        // this sum, so TrimDegrees can compare it with a tolerance.
        double sum = 0;
        for (int d = 0; d < kSurfaceDimension; ++d)
            for (int k = 0; k < (direction == kDirU ? _nbV : _nbU); ++k)
                sum += std::abs(direction == kDirU ? (*this)(d, power, k) : (*this)(d, k, power));
        return sum;
    }

private:
    // U runs fastest, then V, then the component: with 4 by 6 coefficients, d = 1, i = 2, j = 3
    // lands at (6 + 3) * 4 + 2 = 38.
    int Offset(int d, int i, int j) const { return (d * _nbV + j) * _nbU + i; }

    int _nbU;
    int _nbV;
    std::vector<double> _items;
};

void KIVMathApproxPatch::Finalise(const KIVMathApproxContext& context, const KIVMathApproxFramework& framework) {
    if (!_isComputed) KIVLaminicMathStaticMethods::ThrowInternalError();
    // ComputeErrors adds to the stored errors, so a second pass would charge the sides twice.
    if (_isFinalised) return;

    const Boundary boundary = framework.PatchBoundary(_range[kDirU], _range[kDirV]);
    // The form keeps the untrimmed counts for its offsets, so it still reads correctly after
    // TrimDegrees has lowered those of the patch.
    PowerForm form(NbCoefficientsU(), NbCoefficientsV());
    context.GetJacobiXY().ToCoefficients(kSurfaceDimension, NbCoefficientsU() - 1, NbCoefficientsV() - 1,
                                         _jacobi->Items(), form.Items());
    AddBoundaryPart(context, boundary, form);
    ComputeErrors(boundary);
    TrimDegrees(context, form);

    // The stride is the degree limit, which is a count here, whatever the trimmed counts are. With
    // limitV = 6, the item i = 1, j = 2, d = 0 goes to (6 + 2) * 3 = 24.
    const int limitV = context.GetDegreeLimitV();
    _powers = new KIVTColStd_HArray1OfReal(1, context.GetDegreeLimitU() * limitV * kSurfaceDimension);
    for (int i = 0; i < NbCoefficientsU(); ++i)
        for (int j = 0; j < NbCoefficientsV(); ++j)
            for (int d = 0; d < kSurfaceDimension; ++d)
                _powers->Items()[(i * limitV + j) * kSurfaceDimension + d] = form(d, i, j);
    _isFinalised = true;
}

/// The Boolean sum of the two Hermite blendings of opposite sides.
void KIVMathApproxPatch::AddBoundaryPart(const KIVMathApproxContext& context, const Boundary& boundary,
                                         PowerForm& form) const {
    AddVIsoPolynomials(context, boundary, form);
    AddUIsoPolynomials(context, boundary, form);
    SubtractCornerTensor(context, DoubleCounted(boundary), form);
}

void KIVMathApproxPatch::AddUIsoPolynomials(const KIVMathApproxContext& context, const Boundary& boundary,
                                            PowerForm& form) const {
    // An iso that runs along V closes an end of U, so its polynomial in t is multiplied by the
    // Hermite polynomial in s for that end and order. AddVIsoPolynomials does the same with the
    // directions exchanged.
    for (int order = 0; order <= ContinuityU(); ++order)
        for (const int end : {0, 1})
            for (int d = 0; d < kSurfaceDimension; ++d)
                form.AddProduct(d, Scale(kDirU, order), context.GetHermiteU(order, end),
                                boundary.Iso(kDirV, end).Coefficients(order, d));
}

void KIVMathApproxPatch::AddVIsoPolynomials(const KIVMathApproxContext& context, const Boundary& boundary,
                                            PowerForm& form) const {
    for (int order = 0; order <= ContinuityV(); ++order)
        for (const int end : {0, 1})
            for (int d = 0; d < kSurfaceDimension; ++d)
                form.AddProduct(d, Scale(kDirV, order), boundary.Iso(kDirU, end).Coefficients(order, d),
                                context.GetHermiteV(order, end));
}

/// By how much the two blendings together overshoot the nodes. Measured on the isos' own polynomials, it also restores
/// the small Hermite terms that those dropped.
KIVMathApproxPatch::Corners KIVMathApproxPatch::DoubleCounted(const Boundary& boundary) const {
    // Starts from minus the node and adds what both isos give there. With a node at 5 and isos
    // that end at 5 and 4.9, the corner becomes -5 + 5 + 4.9 = 4.9; the blendings add up to 9.9,
    // and taking away 4.9 leaves the node itself.
    Corners corners = NodeDerivatives(boundary);
    for (auto& row : corners)
        for (KIVMathVector& derivative : row) derivative = -derivative;

    for (const auto along : kiv::kBothDirections) {
        const KIVMathApproxDirection across = kiv::Across(along);
        // A side number holds 2 * order + end across the iso, and k the same along it. Scale has
        // to be the factor that the blendings used, or the corner terms would not cancel.
        for (int side = 0; side < 2 * _continuity[across] + 2; ++side)
            for (int d = 0; d < kSurfaceDimension; ++d) {
                const auto ends =
                    EndDerivatives(_continuity[along], boundary.Iso(along, side % 2).Coefficients(side / 2, d));
                for (int k = 0; k < 2 * _continuity[along] + 2; ++k)
                    (along == kDirU ? corners[k][side] : corners[side][k])[d] += Scale(across, side / 2) * ends[k];
            }
    }
    return corners;
}

/// The derivatives up to the given order at -1 and +1, by 2 * order + end.
std::array<double, 6> KIVMathApproxPatch::EndDerivatives(int order, std::span<const double> coefficients) {
    std::array<double, 6> derivatives = {};
    for (const int end : {0, 1}) {
        // There is room for a value and two derivatives, so order may not exceed 2. The
        // coefficients {1, 2, 3} with order 1 have the values 2 and 6 and the slopes -4 and 8,
        // which gives {2, 6, -4, 8, 0, 0}.
        double atEnd[3] = {};
        KIVPLib::EvalPolynomial(2 * end - 1, order, static_cast<int>(coefficients.size()) - 1, 1, coefficients[0],
                                atEnd[0]);
        for (int k = 0; k <= order; ++k) derivatives[2 * k + end] = atEnd[k];
    }
    return derivatives;
}

void KIVMathApproxPatch::SubtractCornerTensor(const KIVMathApproxContext& context, const Corners& corners,
                                              PowerForm& form) const {
    for (int a = 0; a < 2 * ContinuityU() + 2; ++a)
        for (int b = 0; b < 2 * ContinuityV() + 2; ++b)
            for (int d = 0; d < kSurfaceDimension; ++d)
                form.AddProduct(d, -corners[a][b][d], context.GetHermiteU(a / 2, a % 2),
                                context.GetHermiteV(b / 2, b % 2));
}

void KIVMathApproxPatch::ComputeErrors(const Boundary& boundary) {
    _maxError += SideError(boundary);
    for (const auto along : kiv::kBothDirections) {
        // The worse of the two sides counts, magnified by the blending across them, and joins the
        // average as the root of a sum of squares: 0.003 with a blended 0.004 gives 0.005.
        const double average = std::max(std::ranges::max(boundary.Iso(along, 0).AverageErrors()),
                                        std::ranges::max(boundary.Iso(along, 1).AverageErrors()));
        _averageError = std::hypot(_averageError, kiv::BlendingFactor(_continuity[kiv::Across(along)]) * average);
    }
}

/// Drops the highest Hermite terms that are negligible, in a direction that has no Jacobi term.
void KIVMathApproxPatch::TrimDegrees(const KIVMathApproxContext& context, const PowerForm& form) {
    const double smallestTolerance = std::min({context.GetTolerances()(1), context.GetScaledTolerances()(1),
                                               std::ranges::min(context.GetBoundaryTolerances().Items())});
    // A smaller _maxError becomes the limit, so a patch without error loses nothing but terms that
    // are exactly zero.
    const double negligible = std::min(kNegligibleShare * smallestTolerance, _maxError);
    for (const auto direction : kiv::kBothDirections) {
        int& count = _nbCoefficients[direction];
        // A count above the number of Hermite terms means that Jacobi terms are present, and the
        // degree stays. Otherwise trimming stops at two coefficients, a straight line. With
        // continuity 1 and a limit of 1e-9, cubic terms that sum to 5e-10 take the count from 4 to
        // 3.
        if (count > 2 * _continuity[direction] + 2) continue;
        while (count > 2 && form.Magnitude(direction, count - 1) <= negligible) --count;
    }
}

KIVMathApproxCut KIVMathApproxPatch::CheckCriterion(const KIVMathApproxContext& context, KIVMathApproxCriterion* Crit,
                                                    KIVMathApproxCut hint) {
    KIV_ASSERT(NULL != Crit);
    if (Crit->GetCheckMode() == kCheckToleranceFirst && !_isAccepted) return _cutDecision;

    const std::span<const double> interleaved = Coefficients();
    const std::size_t blockSize = interleaved.size() / kSurfaceDimension;
    // With 12 coefficients blockSize is 4, and item 7, component 1 of term 2, moves to 1 * 4 + 2 =
    // 6.
    std::vector<double> blocks(interleaved.size());
    for (std::size_t k = 0; k < interleaved.size(); ++k)
        blocks[k % kSurfaceDimension * blockSize + k / kSurfaceDimension] = interleaved[k];

    // The centre stands if the criterion reports no point. It lies near no side, so it favours
    // neither direction in RefineCutDecision.
    KIVMathPoint2D worst((UMin() + UMax()) / 2, (VMin() + VMax()) / 2);
    if (Measure(*Crit, context.GetDegreeLimitU() - 1, context.GetDegreeLimitV() - 1, blocks, &worst)) return kNoCut;

    const bool refines = context.GetVersionIndex() >= kVersionCutSense;
    // A definite hint prevails over the patch's own decision.
    const bool usesOwnDecision = hint == kCutUndecided && (_cutDecision != kNoCut || refines);
    const KIVMathApproxCut result = usesOwnDecision ? _cutDecision : hint;
    if (refines) RefineCutDecision(worst);
    return result;
}

bool KIVMathApproxPatch::Measure(KIVMathApproxCriterion& criterion, int degreeU, int degreeV,
                                 std::span<const double> coefficients, KIVMathPoint2D* worst) {
    const auto component = [&](int d) {
        return KIVMathPolynomXY(degreeU, degreeV, &coefficients[d * (degreeU + 1) * (degreeV + 1)]);
    };
    KIVMathPolynomXY x = component(0), y = component(1), z = component(2);
    // These point to locals, so the criterion must not keep them after the call.
    KIVMathFunctionXY* functions[] = {&x, &y, &z};
    const double u[] = {UMin(), UMax()}, v[] = {VMin(), VMax()};
    const bool isSatisfied = criterion.IsSatisfied(kSurfaceDimension, u, v, functions, 0.0, worst ? &worst->x : nullptr,
                                                   worst ? &worst->y : nullptr);
    _criterionMaxError = criterion.GetMaxError();
    _criterionMaxRatio = criterion.GetMaxErrorRatio();
    return isSatisfied;
}

/// A worst point beside one side, and away from its ends, calls for cutting that side.
void KIVMathApproxPatch::RefineCutDecision(const KIVMathPoint2D& worst) {
    const auto toEnd = [&](KIVMathApproxDirection direction) {
        return std::min(std::abs(worst[direction] - _range[direction].low),
                        std::abs(_range[direction].high - worst[direction]));
    };
    for (const auto along : kiv::kBothDirections) {
        const KIVMathApproxDirection across = kiv::Across(along);
        const double length = _range[along].Length(), width = _range[across].Length();
        // At most one direction passes, because the point has to be within 5% of a side along it
        // but not within 5% of that side's ends.
        if (toEnd(across) > kNearSideShare * width || toEnd(along) <= kNearSideShare * length ||
            toEnd(along) <= toEnd(across))
            continue;
        if (_cutDecision == kNoCut) _cutDecision = kiv::CutIn(along);
        // For U from 0 to 10, V from 0 to 2 and a worst point at (4, 0.05), a decision for V
        // becomes both, as 10 is below 20.1 * 2. With V from 0 to 0.2 and the point at (4, 0.005),
        // 10 exceeds 4.02 and a cut in U replaces it, so a long, thin patch is not made thinner.
        if (_cutDecision == kiv::CutIn(across))
            _cutDecision = length > kSliverRatio * width ? kiv::CutIn(along) : kCutBoth;
    }
    if (_cutDecision == kNoCut) _cutDecision = kCutBoth;
}
