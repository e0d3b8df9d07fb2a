/*
 * Turns the residual samples of a patch into a truncated Jacobi series, or into a decision on
 * where to cut. Projection goes in two steps, along U into a buffer kept for each root of V, then
 * along V into the series. When a cut is allowed, the terms beyond the degree limit come first and
 * the work stops once they exceed the tolerance; otherwise everything is projected and the patch
 * keeps its full degrees even if it misses. Discretise must have succeeded beforehand, because the
 * projections read its residual.
 */
#include "KIVMathApproxPatch_ParitySums.h"

using kiv::kSurfaceDimension;

namespace {

// With a tolerance of 0.01 and sides that carry 0.0098, the interior would be left 0.0002; this
// share raises that to 0.0005.
constexpr double kLeastInteriorShare = 0.05; // of the tolerance, whatever the sides have used

/// The cut for a patch that misses the tolerance, from what truncating each direction costs.
KIVMathApproxCut PermittedCut(KIVMathApproxPermission permission, double errorU, double errorV, double tolerance) {
    // With a choice of direction and at most one error above the tolerance, a single cut goes to
    // the larger error, and to V on a tie. Both errors may even be within tolerance, as 0.8 and
    // 0.7 against 1, when just their combination misses.
    if (permission == kMayCutU || permission == kMayCutV || (errorU > tolerance && errorV > tolerance))
        return kiv::FullestCut(permission);
    return errorU <= errorV ? kCutV : kCutU;
}

} // namespace

/// The work of one approximation. The indexes of the series are either kept, within the degree limit, or far, beyond
/// it.
struct KIVMathApproxPatch::Fit {
    // Indexes below 2 * continuity + 2 belong to the boundary part. With continuity 1, a degree
    // limit of 8 and a work degree of 11, the kept indexes are 4 to 7 and the far ones 8 to 11.
    Fit(const KIVMathApproxContext& of, std::array<int, 2> lowestDegrees, double interiorTolerance)
        : context(of), basis(of.GetJacobiXY()), minDegrees(lowestDegrees), degrees(lowestDegrees),
          tolerance(interiorTolerance), keptU{2 * of.GetContinuityU() + 2, of.GetDegreeLimitU() - 1},
          keptV{2 * of.GetContinuityV() + 2, of.GetDegreeLimitV() - 1}, farU{keptU.last + 1, of.GetWorkDegreeU()},
          farV{keptV.last + 1, of.GetWorkDegreeV()}, nbRootsV(of.GetNbGaussPointsV() / 2),
          series(new KIVTColStd_HArray1OfReal(0, basis.Index(kSurfaceDimension, 0, 0) - 1)),
          halfProjected(kSurfaceDimension * 2 * nbRootsV * (farU.last + 1)) {}

    /// The residual of one parity in t at root p of V, as a series in s.
    double* HalfProjected(int d, int parityT, int p) {
        // Component, parity, root from 1, then index in s. With 4 roots and a last index of 11,
        // component 1, parity 0 and root 2 start at (2 * 4 + 1) * 12 = 108.
        return &halfProjected[((d * 2 + parityT) * nbRootsV + p - 1) * (farU.last + 1)];
    }

    double Bound(IndexRange u, IndexRange v, double previous = 0) const {
        return basis.MaxError(kSurfaceDimension, u, v, series->Items(), previous);
    }

    double AverageError() const {
        return basis.AverageError(kSurfaceDimension, degrees[kDirU] + 1, degrees[kDirV] + 1, series->Items());
    }

    const KIVMathApproxContext& context;
    const KIVMathJacobiPolynomialXY& basis;
    std::array<int, 2> minDegrees;
    std::array<int, 2> degrees;
    double tolerance;
    // The far ranges are initialised from the kept ones, and the buffer size from nbRootsV and
    // farU, so these members must stay declared in this order.
    IndexRange keptU;
    IndexRange keptV;
    IndexRange farU;
    IndexRange farV;
    int nbRootsV;
    Handle_KIVTColStd_HArray1OfReal series;
    std::vector<double> halfProjected;
};

void KIVMathApproxPatch::Approximate(const KIVMathApproxContext& context, const KIVMathApproxFramework& framework,
                                     KIVMathApproxPermission permission, KIVMathApproxCriterion* criterion) {
    const KIVMathInterval &u = _range[kDirU], &v = _range[kDirV];
    // The patch has to contain its sides: an iso along U with 6 coefficients forces at least
    // degree 5 in U.
    const int minDegreeU = std::max({context.GetMinDegreeU(), framework.FindIsoConstantV(u, v.low).NbCoefficients() - 1,
                                     framework.FindIsoConstantV(u, v.high).NbCoefficients() - 1});
    const int minDegreeV = std::max({context.GetMinDegreeV(), framework.FindIsoConstantU(u.low, v).NbCoefficients() - 1,
                                     framework.FindIsoConstantU(u.high, v).NbCoefficients() - 1});
    const double tolerance = context.GetTolerances()(1);
    // SideError also fills _sideErrors, which SuggestCut reads later, so it must run before the
    // coefficients are computed.
    Fit fit(context, {minDegreeU, minDegreeV},
            std::max(tolerance - SideError(framework.PatchBoundary(u, v)), kLeastInteriorShare * tolerance));

    _isAccepted = _isFinalised = false;
    _cutDecision = kNoCut;
    _maxError = _averageError = 0;
    // If a cut is allowed and the sides need more than the degree limit, the patch stays
    // uncomputed with no cut decided, and the caller must check IsComputed.
    _isComputed = permission == kMayNotCut || (minDegreeU <= fit.keptU.last && minDegreeV <= fit.keptV.last);
    if (!_isComputed) return;

    _isAccepted = permission == kMayNotCut ? ComputeCoefficientsNoCut(fit) : ComputeCoefficients(fit, permission);
    _jacobi = fit.series;
    _nbCoefficients = {fit.degrees[kDirU] + 1, fit.degrees[kDirV] + 1};

    const bool isFullU = fit.degrees[kDirU] == fit.keptU.last, isFullV = fit.degrees[kDirV] == fit.keptV.last;
    // A direction that ended at its limit while the other did not is the one worth cutting:
    // degrees 7 and 4 under limits of 7 give a U cut.
    if (_cutDecision == kNoCut && context.GetVersionIndex() >= kVersionCutHints && isFullU != isFullV)
        _cutDecision = isFullU ? kCutU : kCutV;
    if (criterion && (_isAccepted || criterion->GetCheckMode() != kCheckToleranceFirst)) Finalise(context, framework);
}

/// The error that the four sides carry into the patch. Also notes their own.
double KIVMathApproxPatch::SideError(const Boundary& boundary) {
    double carried = 0;
    for (const auto along : kiv::kBothDirections) {
        const auto &low = boundary.Iso(along, 0).MaxErrors(), &high = boundary.Iso(along, 1).MaxErrors();
        // Entry 0 is the error of the position itself, whereas the amount carried inside also
        // counts the derivatives across.
        _sideErrors[along] = std::max(low[0], high[0]);
        // Sides along U are blended by Hermite polynomials in V, hence the continuity of the other
        // direction.
        carried += kiv::BlendingFactor(_continuity[kiv::Across(along)]) *
                   std::max(std::ranges::max(low), std::ranges::max(high));
    }
    return carried;
}

void KIVMathApproxPatch::ProjectU(Fit& fit, IndexRange u) const {
    const KIVTColStd_Array2OfReal& table = fit.context.GetWeightsU();
    const int size = table.NbRows();
    std::vector<double> weights(size);
    for (int m = u.first; m <= u.last; ++m) {
        // Gathers one column of the table into contiguous storage for the inner loop. Column 0
        // belongs to the first kept index.
        for (int q = 1; q < size; ++q) weights[q] = table(q, m - fit.keptU.first);
        for (int d = 0; d < kSurfaceDimension; ++d)
            for (int p = 1; p <= fit.nbRootsV; ++p) {
                // The basis term of index m has the parity of m, so the residual part of the other
                // parity contributes nothing to it.
                const double *evenRow = _residual->Row(d, m % 2, 0, p), *oddRow = _residual->Row(d, m % 2, 1, p);
                double even = 0, odd = 0;
                for (int q = 1; q < size; ++q) {
                    even += weights[q] * evenRow[q];
                    odd += weights[q] * oddRow[q];
                }
                fit.HalfProjected(d, 0, p)[m] = even;
                fit.HalfProjected(d, 1, p)[m] = odd;
            }
    }
}

/// ProjectU must have covered the U indexes.
void KIVMathApproxPatch::ProjectV(Fit& fit, IndexRange u, IndexRange v) const {
    for (int d = 0; d < kSurfaceDimension; ++d)
        for (int n = v.first; n <= v.last; ++n) {
            // The terms in s for a fixed n are contiguous, so row can be indexed by m.
            double* row = &fit.series->ChangeValue(fit.basis.Index(d, 0, n));
            for (int p = 1; p <= fit.nbRootsV; ++p) {
                const double weight = fit.context.GetWeightsV()(p, n - fit.keptV.first);
                const double* source = fit.HalfProjected(d, n % 2, p);
#pragma omp simd
                // This adds to the series, so a pair of indexes may be projected only once per
                // fit. The callers pass ranges that do not overlap.
                for (int m = u.first; m <= u.last; ++m) row[m] += weight * source[m];
            }
        }
}

/// Projects the far terms first, so that a patch that needs a cut costs little. True when within tolerance.
bool KIVMathApproxPatch::ComputeCoefficients(Fit& fit, KIVMathApproxPermission permission) {
    ProjectU(fit, fit.farU);
    double farInBoth = 0;
    for (int n = fit.farV.first; n <= fit.farV.last; ++n) {
        ProjectV(fit, fit.farU, {n, n});
        // The bound grows row by row, and the first row that takes it over the tolerance ends the
        // work before any kept term is projected.
        farInBoth = fit.Bound(fit.farU, {n, n}, farInBoth);
        if (farInBoth > fit.tolerance) {
            _cutDecision = kiv::FullestCut(permission);
            return false;
        }
    }

    ProjectU(fit, fit.keptU);
    ProjectV(fit, fit.keptU, fit.farV);
    ProjectV(fit, fit.farU, fit.keptV);
    const double farInU = fit.Bound(fit.farU, fit.keptV), farInV = fit.Bound(fit.keptU, fit.farV);
    // The terms far in both directions count towards each direction, but once in the total. With
    // farInU = 3, farInBoth = 4 and farInV = 12, errorU is 5, errorV about 12.6 and the total 13.
    const double errorU = std::hypot(farInU, farInBoth), errorV = std::hypot(farInV, farInBoth);
    _maxError = std::hypot(errorU, farInV);
    // Written as a negation so that a NaN error counts as a miss.
    if (!(_maxError <= fit.tolerance)) {
        _cutDecision = PermittedCut(permission, errorU, errorV, fit.tolerance);
        return false;
    }

    // The kept terms do not affect the truncation error, so they wait until the patch is known to
    // pass.
    ProjectV(fit, fit.keptU, fit.keptV);
    ReduceDegrees(fit);
    _averageError = fit.AverageError();
    return true;
}

/// Projects everything. True when within tolerance.
bool KIVMathApproxPatch::ComputeCoefficientsNoCut(Fit& fit) {
    const IndexRange allU{fit.keptU.first, fit.farU.last}, allV{fit.keptV.first, fit.farV.last};
    ProjectU(fit, allU);
    ProjectV(fit, allU, allV);
    // The inner bound takes all of U with far V, and the outer one far U with kept V, so each
    // dropped term counts once.
    _maxError = fit.Bound(fit.farU, fit.keptV, fit.Bound(allU, fit.farV));

    const bool isWithinTolerance = _maxError <= fit.tolerance;
    if (isWithinTolerance) {
        ReduceDegrees(fit);
    } else {
        fit.degrees = {fit.keptU.last, fit.keptV.last};
        _cutDecision = SuggestCut(fit);
    }
    _averageError = fit.AverageError();
    return isWithinTolerance;
}

void KIVMathApproxPatch::ReduceDegrees(Fit& fit) {
    fit.degrees = {fit.keptU.last, fit.keptV.last};
    // An empty kept range leaves no series terms to drop: continuity 2 starts at index 6, which a
    // limit of 6 already excludes.
    if (fit.keptU.last < fit.keptU.first || fit.keptV.last < fit.keptV.first) return;
    fit.basis.ReduceDegree(kSurfaceDimension, fit.minDegrees[kDirU], fit.minDegrees[kDirV], fit.series->Items(),
                           fit.tolerance, _maxError, fit.degrees[kDirU], fit.degrees[kDirV]);
}

/// Judges by the first terms that were left out in each direction.
KIVMathApproxCut KIVMathApproxPatch::SuggestCut(const Fit& fit) const {
    const bool heedsSides = fit.context.GetVersionIndex() >= kVersionCutSense;
    std::array errors = {fit.basis.DropErrorU(kSurfaceDimension, fit.farU.first, fit.farV.first, fit.series->Items()),
                         fit.basis.DropErrorV(kSurfaceDimension, fit.farU.first, fit.farV.first, fit.series->Items())};
    // Cutting a direction shortens the sides that run along it, so their error counts as an error
    // of that direction.
    if (heedsSides)
        for (const auto along : kiv::kBothDirections) errors[along] = std::max(errors[along], _sideErrors[along]);

    const bool failsU = errors[kDirU] > fit.tolerance, failsV = errors[kDirV] > fit.tolerance;
    // Neither direction fails by itself although the whole patch missed the tolerance.
    if (!failsU && !failsV) return heedsSides ? kCutBoth : kNoCut;
    // One direction is cut alone if it alone fails or is over ten times worse: errors of 5 and 0.4
    // against 0.1 give a U cut.
    if (!failsV || (failsU && errors[kDirU] > 10 * errors[kDirV])) return kCutU;
    if (!failsU || errors[kDirV] > 10 * errors[kDirU]) return kCutV;
    if (!heedsSides) return kCutBoth;

    // Finds a milder dominance when both directions fail. With tolerance 0.1, errors of 2 and 0.5
    // suffice, as 2 exceeds both 3.01 * 0.5 and 10 * 0.1. Side errors of 1 and 0.1 also suffice if
    // the direction's own error is slightly the larger.
    const auto standsOut = [&](KIVMathApproxDirection along) {
        const double own = errors[along], other = errors[kiv::Across(along)];
        const bool sidesStandOut = _sideErrors[along] > std::max(fit.tolerance, 9.01 * _sideErrors[kiv::Across(along)]);
        return (own > 3.01 * other && own > 10 * fit.tolerance) || (sidesStandOut && own > 1.01 * other);
    };
    // Standing out requires the larger error, so at most one direction can qualify and the order
    // of the tests does not matter.
    return standsOut(kDirU) ? kCutU : standsOut(kDirV) ? kCutV : kCutBoth;
}
