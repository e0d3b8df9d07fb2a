/*
 * Turns a grid of polynomial patches into one B-spline surface by sampling the patches on a grid
 * of parameters and interpolating the points in both directions. The constructors gather their
 * arguments in Patches, which checks the tables and evaluates the points; Perform then builds the
 * knots of U and V independently, samples and solves. Tables of the wrong size make the
 * constructor throw, whereas a KIVError raised in Perform is traced and leaves an object without a
 * result. Done() is the guard that reports such an object.
 */
#include "KIVConvert_GridPolynomialToPoles.h"

#include "KIVBSplSLib.h"
#include "KIVCallerArrays.h"
#include "KIVConvert_Knots.h"
#include "KIVCoordinates.h"
#include "KIVPLib.h"
#include "KIVZMDOutput.h"

namespace {

// The columns of the table of coefficient counts.
constexpr int kAlongU = 1;
constexpr int kAlongV = 2;

// Writes the message, then throws. Since it does not return, the checks that call it need no exit
// of their own.
[[noreturn]] void Report(const char* message) {
    KIVZMDOutput::GetOut() << "Exception dans KIVConvert_GridPolynomialToPoles ::" << message << '\n';
    KIV_THROW(KIVMathInputError(KIVMathInputError::kInvalidInput));
}

// Three coordinates for each pair of powers, with room for the maximum degrees in every patch: 2
// by 1 patches of degrees 3 and 3 take 3 * 2 * 1 * 4 * 4 = 96 values. Starting from a 64-bit 3
// keeps the product out of int arithmetic.
std::int64_t NbCoefficients(int nbU, int nbV, int maxUDegree, int maxVDegree) {
    return std::int64_t{3} * nbU * nbV * (maxUDegree + std::int64_t{1}) * (maxVDegree + std::int64_t{1});
}

// One entry per boundary, all equal to the order. A negative number of patches is raised to 0 so
// that the array can be built and CheckSizes() gets to refuse the number.
Handle_KIVTColStd_HArray1OfInteger SameContinuity(int nbPatches, int order) {
    return new KIVTColStd_HArray1OfInteger(1, std::max(nbPatches, 0) + 1, order);
}

template <class T>
KIVRef<KIVSharedArray<KIVBoundedArray1<T>>> SharedCopy(const T* items, std::int64_t count) {
    // ViewOf raises on a null pointer even when the count is zero.
    const auto& view = kiv::ViewOf(items, count);
    return new KIVSharedArray<KIVBoundedArray1<T>>(view);
}

// Both pointers are tested before anything is written, so a null one leaves the other buffer
// untouched.
void CopyKnots(const KIVTColStd_Array1OfReal& knots, const KIVTColStd_Array1OfInteger& mults, double* toKnots,
               int* toMults) {
    if (!toKnots || !toMults) Report("Pointeur Null");
    std::copy(knots.begin(), knots.end(), toKnots);
    std::copy(mults.begin(), mults.end(), toMults);
}

} // namespace

// The arguments of a conversion, gathered for its duration. It holds references to arrays that
// belong to the constructor's handles and must not be kept after the constructor ends.
struct KIVConvert_GridPolynomialToPoles::Patches {
    struct Direction {
        int count;
        int maxDegree;
        const KIVTColStd_Array1OfInteger& continuity;
        const KIVTColStd_Array1OfReal& domain;
        const KIVTColStd_Array1OfReal& boundaries;
    };

    // Besides the sizes, this fixes the lower bounds at 1, on which HighestDegree() and
    // SampleRow() rely when they index the tables directly. There must be one row of counts per
    // patch, and exactly as many coefficients as the maximum degrees call for.
    void CheckSizes() const {
        if (u.count < 1 || v.count < 1 || counts.LowerRow() != 1 ||
            counts.NbRows() != std::int64_t{u.count} * v.count || counts.LowerCol() != kAlongU ||
            counts.UpperCol() != kAlongV)
            Report("KIVConvert : Wrong NumCoeffPerSurface");
        if (coefficients.Lower() != 1 ||
            coefficients.Length() != NbCoefficients(u.count, v.count, u.maxDegree, v.maxDegree))
            Report("KIVConvert : Wrong Coefficients");
    }

    // Patches may differ in degree; the spline takes the highest. Counts of 4 and 3 give degree 3,
    // and starting from 1 keeps the result from falling below 0.
    int HighestDegree(int direction) const {
        int most = 1;
        for (int patch = 1; patch <= counts.NbRows(); ++patch) most = std::max(most, counts(patch, direction));
        return most - 1;
    }

    /// The points at the given V samples of one U sample, into a row of the grid.
    void SampleRow(const KIVConvert_Knots::Sample& uSample, const std::vector<KIVConvert_Knots::Sample>& vSamples,
                   KIVgp_Pnt* points) const {
        // Within a patch, the power of U varies slowest, then the power of V, then the coordinate.
        // The maximum degrees set the spacing, not the patch's own: with maxima 3 in U and 2 in V,
        // a row takes 9 values and a patch 36, so the second patch starts at index 37.
        const int rowSize = 3 * (v.maxDegree + 1), patchSize = (u.maxDegree + 1) * rowSize;
        KIVmath_Vector iso(1, rowSize); // the polynomial in V that a patch becomes at this U
        int patchOfIso = -1;
        for (const auto& vSample : vSamples) {
            // Patches are numbered with U varying fastest: among 3 patches along U, piece 2 in U
            // and piece 1 in V make patch 5, described by row 6 of the counts.
            const int patch = uSample.piece + vSample.piece * u.count;
            // The V samples come in increasing order, so the reduction to a polynomial in V is
            // redone just when the patch changes; -1 forces it for the first sample. It treats the
            // patch as a polynomial in U whose values are whole rows of V coefficients.
            if (std::exchange(patchOfIso, patch) != patch)
                KIVPLib::EvalPolynomial(uSample.MappedTo(u.domain(1), u.domain(2)), 0, counts(patch + 1, kAlongU) - 1,
                                        rowSize, coefficients(patch * patchSize + 1), iso(1));
            double point[3];
            // All patches share one polynomial interval per direction, so the fraction alone
            // places the sample within its patch.
            KIVPLib::EvalPolynomial(vSample.MappedTo(v.domain(1), v.domain(2)), 0, counts(patch + 1, kAlongV) - 1, 3,
                                    iso(1), point[0]);
            *points++ = kiv::FromCoordinates<KIVgp_Pnt>(point);
        }
    }

    Direction u;
    Direction v;
    const KIVTColStd_Array2OfInteger& counts;
    const KIVTColStd_Array1OfReal& coefficients;
};

// Applies one continuity per direction to every joint. The continuities come before the maximum
// degrees here and after them in the constructor it delegates to.
KIVConvert_GridPolynomialToPoles::KIVConvert_GridPolynomialToPoles(
    int nbUSurfaces, int nbVSurfaces, int uContinuity, int vContinuity, int maxUDegree, int maxVDegree,
    const Handle_KIVTColStd_HArray2OfInteger& numCoeffPerSurface, const Handle_KIVTColStd_HArray1OfReal& coefficients,
    const Handle_KIVTColStd_HArray1OfReal& polynomialUIntervals,
    const Handle_KIVTColStd_HArray1OfReal& polynomialVIntervals, const Handle_KIVTColStd_HArray1OfReal& trueUIntervals,
    const Handle_KIVTColStd_HArray1OfReal& trueVIntervals)
    : KIVConvert_GridPolynomialToPoles(nbUSurfaces, nbVSurfaces, maxUDegree, maxVDegree,
                                       SameContinuity(nbUSurfaces, uContinuity),
                                       SameContinuity(nbVSurfaces, vContinuity), numCoeffPerSurface, coefficients,
                                       polynomialUIntervals, polynomialVIntervals, trueUIntervals, trueVIntervals) {}

KIVConvert_GridPolynomialToPoles::KIVConvert_GridPolynomialToPoles(
    int nbUSurfaces, int nbVSurfaces, int maxUDegree, int maxVDegree,
    const Handle_KIVTColStd_HArray1OfInteger& uContinuity, const Handle_KIVTColStd_HArray1OfInteger& vContinuity,
    const Handle_KIVTColStd_HArray2OfInteger& numCoeffPerSurface, const Handle_KIVTColStd_HArray1OfReal& coefficients,
    const Handle_KIVTColStd_HArray1OfReal& polynomialUIntervals,
    const Handle_KIVTColStd_HArray1OfReal& polynomialVIntervals, const Handle_KIVTColStd_HArray1OfReal& trueUIntervals,
    const Handle_KIVTColStd_HArray1OfReal& trueVIntervals) {
    using kiv::Required;
    const Patches patches{
        {nbUSurfaces, maxUDegree, Required(uContinuity), Required(polynomialUIntervals), Required(trueUIntervals)},
        {nbVSurfaces, maxVDegree, Required(vContinuity), Required(polynomialVIntervals), Required(trueVIntervals)},
        Required(numCoeffPerSurface),
        Required(coefficients)};
    // This must come first, because HighestDegree() reads the counts by row and column without
    // checking the shape of the table.
    patches.CheckSizes();
    _uDegree = patches.HighestDegree(kAlongU);
    _vDegree = patches.HighestDegree(kAlongV);
    // A patch with more coefficients than the maximum allows would be read beyond its own block.
    if (_uDegree > maxUDegree) Report("KIVConvert : Incoherence beetween NumCoeffPerSurface and MaxUDegree");
    if (_vDegree > maxVDegree) Report("KIVConvert : Incoherence beetween NumCoeffPerSurface and MaxVDegree");

    // The checks above throw to the caller; a KIVError from here on is traced instead, and the
    // object is built without knots or poles although its degrees are set.
    try {
        Perform(patches);
    } catch (const KIVError&) {
        KIVZMDOutput::GetOut() << "KIVConvert_GridPolynomialToPoles::Perform\n";
    }
}

KIVConvert_GridPolynomialToPoles::KIVConvert_GridPolynomialToPoles(int, int, const Handle_KIVTColStd_HArray1OfInteger&,
                                                                   const Handle_KIVTColStd_HArray1OfReal&,
                                                                   const Handle_KIVTColStd_HArray1OfReal&,
                                                                   const Handle_KIVTColStd_HArray1OfReal&) {
    KIV_THROW(KIVMathInternalError());
}

void KIVConvert_GridPolynomialToPoles::Perform(const Patches& patches) {
    const KIVConvert_Knots u(_uDegree, patches.u.count, patches.u.boundaries, patches.u.continuity);
    const KIVConvert_Knots v(_vDegree, patches.v.count, patches.v.boundaries, patches.v.continuity);
    // Both directions must be valid before sampling, since the parameters and flat knots are empty
    // otherwise.
    for (const KIVConvert_Knots::Status status : {u.status, v.status}) {
        if (status == KIVConvert_Knots::Status::ContinuityTooGreat) Report("KIVConvert : Continuity is too great");
        if (status == KIVConvert_Knots::Status::DecreasingJoints) Report("KIVConvert : Wrong TrueIntervals");
    }

    // A parameter on an inner joint is read from the patch that ends there.
    const auto uSamples = u.Samples(KIVConvert_Knots::JointSide::Left);
    const auto vSamples = v.Samples(KIVConvert_Knots::JointSide::Left);
    const Handle_KIVTColgp_HArray2OfPnt poles =
        new KIVTColgp_HArray2OfPnt(1, u.parameters.Length(), 1, v.parameters.Length());
    // SampleRow() moves a plain pointer along V, so a row of the table must be contiguous.
    for (int i = 0; i < poles->NbRows(); ++i) patches.SampleRow(uSamples[i], vSamples, &poles->ChangeValue(i + 1, 1));

    int problem = 0;
    // The sampled points go in and the poles come out in the same table.
    KIVBSplSLib::Interpolate(_uDegree, _vDegree, u.flatKnots, v.flatKnots, u.parameters, v.parameters, *poles, problem);
    // A failed interpolation ends quietly, before any knots, multiplicities or poles are stored.
    if (problem != 0) return;
    _uKnots = u.knots;
    _vKnots = v.knots;
    _uMults = u.mults;
    _vMults = v.mults;
    _poles = poles;
}

const KIVConvert_GridPolynomialToPoles& KIVConvert_GridPolynomialToPoles::Done() const {
    if (!IsDone()) Report(" GridPolynomialToPoles");
    return *this;
}

// The pole buffer receives three doubles per pole, with V varying fastest. The knot and
// multiplicity buffers of a direction need one entry per boundary, that is the number of patches
// plus one.
int KIVConvert_GridPolynomialToPoles::GetResult(double* uKnots, double* vKnots, int* uMults, int* vMults,
                                                double* poles) const {
    const auto& points = *Poles();
    CopyKnots(*_uKnots, *_uMults, uKnots, uMults);
    CopyKnots(*_vKnots, *_vMults, vKnots, vMults);
    if (!poles) Report("Pointeur Null");
    for (const KIVgp_Pnt& pole : points.Items()) poles = kiv::ToCoordinates(pole, poles);
    return 0;
}

KIVGridPolynomialToPoles* CreateGridPolynomialToPoles(int nbUSurfaces, int nbVSurfaces, int maxUDegree, int maxVDegree,
                                                      const int* uContinuity, const int* vContinuity,
                                                      const int* numCoeffPerSurface, const double* coefficients,
                                                      const double* polynomialUIntervals,
                                                      const double* polynomialVIntervals, const double* trueUIntervals,
                                                      const double* trueVIntervals) {
    // Without the clamping, two negative numbers would multiply to a positive size: -2 and -3
    // would ask for 6 pairs of counts.
    const int nbU = std::max(nbUSurfaces, 0), nbV = std::max(nbVSurfaces, 0);
    const std::int64_t nbUBoundaries = nbU + std::int64_t{1}, nbVBoundaries = nbV + std::int64_t{1};
    const Handle_KIVTColStd_HArray2OfInteger counts =
        new KIVTColStd_HArray2OfInteger(kiv::TableOfPairs(numCoeffPerSurface, std::int64_t{nbU} * nbV));
    return new KIVConvert_GridPolynomialToPoles(
        nbU, nbV, maxUDegree, maxVDegree, SharedCopy(uContinuity, nbUBoundaries),
        SharedCopy(vContinuity, nbVBoundaries), counts,
        SharedCopy(coefficients, NbCoefficients(nbU, nbV, maxUDegree, maxVDegree)), SharedCopy(polynomialUIntervals, 2),
        SharedCopy(polynomialVIntervals, 2), SharedCopy(trueUIntervals, nbUBoundaries),
        SharedCopy(trueVIntervals, nbVBoundaries));
}

void Remove(KIVGridPolynomialToPoles*& conversion) {
    // The interface has no virtual destructor, and this is its only implementation.
    delete static_cast<KIVConvert_GridPolynomialToPoles*>(std::exchange(conversion, nullptr));
}
