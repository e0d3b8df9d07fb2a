/*
 * Turns the network of approximated patches into one B-spline surface and judges the outcome.
 * ConvertToPoles has to succeed first: it fills _surface and _flatKnots, from which
 * FillPatchCoefficients gets back the polynomial over a single patch, and IsFinite and
 * IsBelowNormal read the poles. ComputeErrors and ComputeCriterionErrors gather the patch errors
 * into the maxima that IsBelowNormal tests, so they have to run before it.
 */
#include "KIVMathApproxXYImp.h"

#include "KIVBSplCLib.h"
#include "KIVBSplSLib.h"

using kiv::kSurfaceDimension;

namespace {

// The borders count too: 3 patches in a direction give 4 lines.
Handle_KIVTColStd_HArray1OfReal GridLines(const KIVMathApproxNetwork& network, KIVMathApproxDirection direction) {
    Handle_KIVTColStd_HArray1OfReal lines = new KIVTColStd_HArray1OfReal(1, network.NbPatches(direction) + 1);
    for (int k = 1; k <= lines->Length(); ++k) lines->SetValue(k, network.Parameter(direction, k));
    return lines;
}

// With every knot repeated by its multiplicity, degree 3 and 4 poles need 4 + 3 + 1 = 8 entries.
Handle_KIVTColStd_HArray1OfReal FlatKnots(const KIVTColStd_Array1OfReal& knots, const KIVTColStd_Array1OfInteger& mults,
                                          int degree, int nbPoles) {
    Handle_KIVTColStd_HArray1OfReal flat = new KIVTColStd_HArray1OfReal(1, nbPoles + degree + 1);
    KIVBSplCLib::FlatKnotSequence(knots, mults, degree, false, *flat);
    return flat;
}

} // namespace

/// Returns 0, or 1 when the patches make no surface of that continuity.
int KIVMathApproxXYImp::ConvertToPoles(int continuityU, int continuityV) {
    // Must come first: the coefficient array is sized from patch 1 alone, so the other patches
    // have to hold as many as that one.
    _network.EqualiseCoefficientCounts();
    const int nbPatches = _network.NbPatches();
    const Handle_KIVTColStd_HArray2OfInteger counts = new KIVTColStd_HArray2OfInteger(1, nbPatches, 1, 2);
    const Handle_KIVTColStd_HArray1OfReal coefficients = new KIVTColStd_HArray1OfReal(
        1, KIVTColStd_Array1OfReal::CheckedLength(1, nbPatches * std::ssize(_network.Patch(1).Coefficients())));
    double* next = coefficients->begin();
    for (int k = 1; k <= nbPatches; ++k) {
        const KIVMathApproxPatch& patch = _network.Patch(k);
        counts->SetValue(k, 1, patch.NbCoefficientsU());
        counts->SetValue(k, 2, patch.NbCoefficientsV());
        next = std::ranges::copy(patch.Coefficients(), next).out;
    }
    // The patch polynomials have their variables in [-1, 1] in both directions, hence one array
    // passed twice; the grid lines give the true intervals.
    const Handle_KIVTColStd_HArray1OfReal square = new KIVTColStd_HArray1OfReal(1, 2, 1.0);
    square->SetValue(1, -1.0);

    _surface = std::make_unique<KIVConvert_GridPolynomialToPoles>(
        _network.NbPatchesU(), _network.NbPatchesV(), continuityU, continuityV, _context.GetDegreeLimitU() - 1,
        _context.GetDegreeLimitV() - 1, counts, coefficients, square, square, GridLines(_network, kDirU),
        GridLines(_network, kDirV));
    if (!_surface->IsDone()) return KIV_REPORT("The patches make no surface", kiv::kFailure);
    _flatKnots = {
        FlatKnots(*_surface->UKnots(), *_surface->UMultiplicities(), _surface->UDegree(), _surface->NbUPoles()),
        FlatKnots(*_surface->VKnots(), *_surface->VMultiplicities(), _surface->VDegree(), _surface->NbVPoles())};
    return 0;
}

/// The polynomial that the surface is over a patch, in the layout of KIVMathApproxPatch::Measure.
void KIVMathApproxXYImp::FillPatchCoefficients(const KIVMathApproxPatch& patch,
                                               std::vector<double>& coefficients) const {
    constexpr int kFindSpan = 0;
    const int degreeU = _surface->UDegree(), degreeV = _surface->VDegree();
    // The rows of the cache belong to the larger degree: degrees (5, 3) and (3, 5) both need 6 by
    // 4. The reading loop below therefore swaps the indices unless degreeU is strictly larger.
    KIVTColgp_Array2OfPnt cache(1, std::max(degreeU, degreeV) + 1, 1, std::min(degreeU, degreeV) + 1);
    // Centre and half-length bring the patch to [-1, 1] in both variables.
    KIVBSplSLib::BuildCache((patch.UMin() + patch.UMax()) / 2, (patch.VMin() + patch.VMax()) / 2,
                            patch.Range(kDirU).Length() / 2, patch.Range(kDirV).Length() / 2, false, false, degreeU,
                            degreeV, kFindSpan, kFindSpan, *_flatKnots[kDirU], *_flatKnots[kDirV], *_surface->Poles(),
                            KIVBSplSLib::NoWeights(), cache, KIVBSplSLib::NoWeights());
    coefficients.clear();
    // V runs fastest, then U, then the component. With degrees 5 and 3, d = 1, i = 3, j = 2 lands
    // at 1 * 24 + 2 * 4 + 1 = 33.
    for (int d = 0; d < kSurfaceDimension; ++d)
        for (int i = 1; i <= degreeU + 1; ++i)
            for (int j = 1; j <= degreeV + 1; ++j)
                coefficients.push_back((degreeU > degreeV ? cache(i, j) : cache(j, i))[d]);
}

// Looks at each patch, not at the gathered maxima: std::max(a, b) returns a when b is NaN, so a
// NaN error would leave no trace in them.
bool KIVMathApproxXYImp::IsFinite() const {
    for (int k = 1; k <= _network.NbPatches(); ++k) {
        const KIVMathApproxPatch& patch = _network.Patch(k);
        if (!std::isfinite(patch.MaxError())) return false;
        if (_criterion && !(std::isfinite(patch.CriterionMaxError()) && std::isfinite(patch.CriterionMaxRatio())))
            return false;
    }
    return std::ranges::all_of(_surface->Poles()->Items(), [](const KIVgp_Pnt& pole) { return pole.IsFinite(); });
}

// Each error counts by itself, but the poles only through their largest coordinate: 1e-310 beside
// 5 leaves 5 to be tested.
bool KIVMathApproxXYImp::IsBelowNormal() const {
    double largest = 0;
    for (const KIVgp_Pnt& pole : _surface->Poles()->Items())
        largest = std::max({largest, std::abs(pole.x), std::abs(pole.y), std::abs(pole.z)});
    return std::ranges::any_of(_maxErrors.Items(), kiv::IsBelowNormal) || kiv::IsBelowNormal(_criterionMaxError) ||
           kiv::IsBelowNormal(largest);
}

// The maximum starts from the value already held, so a larger one left from before would survive.
void KIVMathApproxXYImp::ComputeErrors() {
    for (int k = 1; k <= _network.NbPatches(); ++k)
        _maxErrors(1) = std::max(_maxErrors(1), _network.Patch(k).MaxError());
}

// The two maxima are independent: patches with error 2, ratio 0.5 and error 1, ratio 0.9 give 2
// and 0.9.
void KIVMathApproxXYImp::ComputeCriterionErrors() {
    for (int k = 1; k <= _network.NbPatches(); ++k) {
        _criterionMaxError = std::max(_criterionMaxError, _network.Patch(k).CriterionMaxError());
        _criterionMaxRatio = std::max(_criterionMaxRatio, _network.Patch(k).CriterionMaxRatio());
    }
}
