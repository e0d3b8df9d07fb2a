/*
 * Prepares what a polynomial approximation in two directions needs: a Jacobi basis, Gauss points
 * and weights and a Hermite table for U and V, then their product basis and the tolerances. The
 * constructor runs Init, which builds the tables first because the steps after it draw on them. A
 * KIVError on the way is reported rather than passed on, and _isValid is set once Init has got
 * through, so check validity before use.
 */
#include "KIVMathApproxContext.h"

#include "KIVLaminicMathStaticMethods.h"
#include "KIVMathReport.h"
#include "KIVPLib.h"

namespace {

constexpr int kDegreesPerPrecisionCode = 10;
constexpr double kSidesShare = 0.5; // of the tolerance

int NbGaussPoints(int workDegree) {
    // Takes the first count strictly above the degree: 9 gives 10 points, 10 gives 20, and 40 or
    // more gives 50.
    for (const int count : {8, 10, 20, 30, 40})
        if (workDegree < count) return count;
    return 50;
}

/// Row 2 * order + end + 1 carries that derivative at that end.
Handle_KIVTColStd_HArray2OfReal HermiteTable(int continuity) {
    const int size = 2 * continuity + 2;
    KIVmath_Matrix byEnd(1, size, 1, size);
    KIVPLib::HermiteCoefficients(-1.0, 1.0, continuity, continuity, byEnd);
    Handle_KIVTColStd_HArray2OfReal table = new KIVTColStd_HArray2OfReal(1, size, 1, size);
    for (int row = 0; row < size; ++row)
        std::ranges::copy(byEnd.RowItems(row % 2 * (continuity + 1) + row / 2 + 1), &table->ChangeValue(row + 1, 1));
    return table;
}

KIVMathApproxContext::Tables MakeTables(int continuity, int degreeLimit, int minDegree, int precisionCode) {
    if (precisionCode < 0 || !kiv::IsContinuity(continuity)) KIVLaminicMathStaticMethods::ThrowInternalError();
    int workDegree = std::max(degreeLimit, 2 * continuity + 2);
    // A positive precision code raises the degree. Limit 8, continuity 2 and code 1 give 8 + 10 -
    // 2 - 2 = 14 and so 20 Gauss points; with code 0 the degree stays 8 and 10 points do.
    if (precisionCode > 0) workDegree += kDegreesPerPrecisionCode * precisionCode - continuity - 2;

    KIVMathApproxContext::Tables tables;
    tables.continuity = continuity;
    tables.degreeLimit = degreeLimit;
    // Matching the derivatives up to the continuity at both ends sets 2 * continuity + 2
    // conditions, which takes a polynomial of degree 2 * continuity + 1: 5 for continuity 2.
    tables.minDegree = std::max(minDegree, 2 * continuity + 1);
    tables.nbGaussPoints = NbGaussPoints(workDegree);
    // Comes before the roots and weights, which are computed from it.
    tables.basis = new KIVMathJacobiPolynomialX(workDegree, 2 * continuity);
    tables.roots = new KIVTColStd_HArray1OfReal(tables.basis->Points(tables.nbGaussPoints));
    tables.weights = new KIVTColStd_HArray2OfReal(tables.basis->Weights(tables.nbGaussPoints));
    tables.hermite = HermiteTable(continuity);
    return tables;
}

} // namespace

KIVMathApproxContext::KIVMathApproxContext(const Settings& settings)
    : _favouriteIso(settings.favouriteIso), _nbSubSpaces(settings.nbSubSpaces[2]),
      _versionIndex(settings.versionIndex) {
    try {
        const ZMDTkCompatCtx guard;
        Init(settings);
        _isValid = true;
    } catch (const KIVError&) {
        ReportFailure();
    }
}

int KIVMathApproxContext::ReportFailure() {
    return KIV_REPORT(" KIVMathApproxContext FAILURE !!", kiv::kNullInput);
}

void KIVMathApproxContext::Init(const Settings& settings) {
    // Just the third kind of subspace is accepted; its count is the one the constructor stored.
    if (settings.nbSubSpaces[0] != 0 || settings.nbSubSpaces[1] != 0) KIVLaminicMathStaticMethods::ThrowInternalError();
    for (const auto direction : kiv::kBothDirections)
        _tables[direction] = MakeTables(settings.continuity[direction], settings.degreeLimit[direction],
                                        settings.minDegree[direction], settings.precisionCode);
    _jacobiXY = KIVMathJacobiPolynomialXY(_tables[kDirU].basis, _tables[kDirV].basis);
    InitTolerances(settings);
}

void KIVMathApproxContext::InitTolerances(const Settings& settings) {
    _tolerances = new KIVTColStd_HArray1OfReal(settings.tolerances);
    _boundaryTolerances = new KIVTColStd_HArray2OfReal(settings.boundaryTolerances);
    _scaledTolerances = new KIVTColStd_HArray1OfReal(1, _nbSubSpaces);
    // Adds the blending factors of both directions, so the tables must already hold their
    // continuity.
    const double magnification = kiv::BlendingFactor(GetContinuityU()) + kiv::BlendingFactor(GetContinuityV());
    for (int s = 1; s <= _nbSubSpaces; ++s) {
        // With a tolerance of 0.01 and a magnification of 2 the result is 0.01 * 0.5 / 2 = 0.0025.
        const double scaled = _tolerances->Value(s) * kSidesShare / magnification;
        _scaledTolerances->SetValue(s, scaled);
        // Boundary tolerances are lowered to the scaled one but not raised: against 0.0025, 0.004
        // becomes 0.0025 and 0.001 stays.
        for (int side = 1; side <= _boundaryTolerances->NbCols(); ++side)
            _boundaryTolerances->SetValue(s, side, std::min(_boundaryTolerances->Value(s, side), scaled));
    }
}

std::span<const double> KIVMathApproxContext::Hermite(KIVMathApproxDirection direction, int order, int end) const {
    // The table's rows start at 1, so order 1 at end 0 is row 3. The order must lie between 0 and
    // the continuity and the end must be 0 or 1. The span views the table without copying it and
    // must not outlive it.
    const KIVTColStd_Array2OfReal& table = *_tables[direction].hermite;
    return {&table(2 * order + end + 1, 1), static_cast<std::size_t>(table.NbCols())};
}
