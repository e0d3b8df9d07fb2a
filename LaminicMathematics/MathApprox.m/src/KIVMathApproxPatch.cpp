/*
 * Prepares a patch for its series by forming, at the Gauss points, the function minus the part
 * blended from the isos and corners. Both are accumulated in the same parity sums, which combine
 * the samples at plus and minus each root in s and in t, so that later projections visit the
 * positive roots alone. Discretise subtracts the boundary part first and then adds the samples.
 * The residual is published only if every sample succeeded, and a null pointer marks failure.
 */
#include "KIVMathApproxPatch_ParitySums.h"

using kiv::kSurfaceDimension;

/// The even and odd parts of the Hermite polynomials of one direction, by 2 * order + end and by root.
struct KIVMathApproxPatch::HermiteAtRoots {
    explicit HermiteAtRoots(const KIVTColStd_Array1OfReal& positiveRoots) : roots(positiveRoots) {}

    // Stores h(x) + h(-x), then h(x) - h(-x), at each positive root x, which is twice the even or
    // odd part and so matches the sums formed from samples. The number of coefficients must be
    // even: with 4, the even part starts at power 2 and the odd part at power 3.
    void Append(std::span<const double> polynomial) {
        for (const int parity : {0, 1}) {
            // Fills entry 0, so that values keep the numbering of the roots, which starts at 1.
            values.push_back(0);
            for (const double root : roots.Items().subspan(1)) {
                double part = 0; // the terms of this parity, by Horner's rule in the square of the root
                for (int power = static_cast<int>(polynomial.size()) - 2 + parity; power >= 0; power -= 2)
                    part = part * root * root + polynomial[power];
                values.push_back(2 * part * (parity == 0 ? 1 : root));
            }
        }
    }

    int Size() const { return static_cast<int>(values.size()) / (2 * roots.Length()); }

    ParitySums::Parts operator[](int index) const {
        // One polynomial takes two runs of roots.Length() values, even before odd.
        const auto both = std::span(values).subspan(2 * index * roots.Length(), 2 * roots.Length());
        return {both.first(roots.Length()), both.last(roots.Length())};
    }

    // A reference, so the array of roots must outlive this object.
    const KIVTColStd_Array1OfReal& roots;
    std::vector<double> values;
};

void KIVMathApproxPatch::Accept() {
    // A patch that was not computed stays unaccepted, yet loses its samples too and must be
    // discretised again before another approximation.
    _isAccepted = _isComputed;
    _residual = nullptr;
    _jacobi = nullptr;
}

void KIVMathApproxPatch::RaiseCoefficientCounts(int nbU, int nbV) {
    _nbCoefficients = {std::max(NbCoefficientsU(), nbU), std::max(NbCoefficientsV(), nbV)};
}

// As u = middle + half * s, each derivation in s brings one factor of half the width. On the
// interval [2, 6] the factors for orders 0, 1 and 2 are 1, 2 and 4.
double KIVMathApproxPatch::Scale(KIVMathApproxDirection direction, int order) const {
    const double half = _range[direction].Length() / 2;
    return std::array{1.0, half, half * half}[order];
}

KIVMathApproxPatch::Corners KIVMathApproxPatch::NodeDerivatives(const Boundary& boundary) const {
    Corners corners;
    // The remainder of an index by 2 is the end and its half is the order: a = 3 is the first
    // derivative in s at the high end.
    for (int a = 0; a < 2 * ContinuityU() + 2; ++a)
        for (int b = 0; b < 2 * ContinuityV() + 2; ++b)
            corners[a][b] = boundary.Corner(a % 2, b % 2).Point(a / 2, b / 2).AsVector() * Scale(kDirU, a / 2) *
                            Scale(kDirV, b / 2);
    return corners;
}

void KIVMathApproxPatch::Discretise(const KIVMathApproxContext& context, const KIVMathApproxFramework& framework,
                                    KIVMathApproxEvaluatorIsoFunctionXY* iFunc) {
    KIV_ASSERT(NULL != iFunc);
    const auto sums = std::make_shared<ParitySums>(context.GetNbGaussPointsU() / 2, context.GetNbGaussPointsV() / 2);
    ComputeBoundaryResidual(context, framework.PatchBoundary(_range[kDirU], _range[kDirV]), *sums);
    _residual = EvaluateOnGrid(context, *iFunc, *sums) ? sums : nullptr;
}

/// The isos hold only what their own Hermite parts leave, so here the corners add to them rather than correct them.
void KIVMathApproxPatch::ComputeBoundaryResidual(const KIVMathApproxContext& context, const Boundary& boundary,
                                                 ParitySums& sums) const {
    HermiteAtRoots hermiteU(context.GetRootsU()), hermiteV(context.GetRootsV());
    for (int a = 0; a < 2 * ContinuityU() + 2; ++a) hermiteU.Append(context.GetHermiteU(a / 2, a % 2));
    for (int b = 0; b < 2 * ContinuityV() + 2; ++b) hermiteV.Append(context.GetHermiteV(b / 2, b % 2));
    SubtractUIsoPart(boundary, hermiteU, sums);
    SubtractVIsoPart(boundary, hermiteV, sums);
    // Blending the complete isos would count the corner tensor twice, and the usual correction
    // removes it once. Without their Hermite parts the isos bring none of it, so the one share
    // that is due (2 - 1 = 1) is subtracted here.
    SubtractCornerPart(boundary, hermiteU, hermiteV, sums);
}

void KIVMathApproxPatch::SubtractUIsoPart(const Boundary& boundary, const HermiteAtRoots& hermiteU,
                                          ParitySums& sums) const {
    for (int a = 0; a < hermiteU.Size(); ++a) {
        // A side at constant U runs along V. It supplies the factor in t, while the Hermite
        // polynomial supplies the factor in s.
        const KIVMathApproxIso& iso = boundary.Iso(kDirV, a % 2);
        for (int d = 0; d < kSurfaceDimension; ++d)
            sums.SubtractProduct(d, Scale(kDirU, a / 2), hermiteU[a],
                                 {iso.EvenValues(a / 2, d), iso.OddValues(a / 2, d)});
    }
}

void KIVMathApproxPatch::SubtractVIsoPart(const Boundary& boundary, const HermiteAtRoots& hermiteV,
                                          ParitySums& sums) const {
    for (int b = 0; b < hermiteV.Size(); ++b) {
        const KIVMathApproxIso& iso = boundary.Iso(kDirU, b % 2);
        for (int d = 0; d < kSurfaceDimension; ++d)
            sums.SubtractProduct(d, Scale(kDirV, b / 2), {iso.EvenValues(b / 2, d), iso.OddValues(b / 2, d)},
                                 hermiteV[b]);
    }
}

void KIVMathApproxPatch::SubtractCornerPart(const Boundary& boundary, const HermiteAtRoots& hermiteU,
                                            const HermiteAtRoots& hermiteV, ParitySums& sums) const {
    const Corners corners = NodeDerivatives(boundary);
    std::array<std::vector<double>, 2> alongS; // all that multiplies one Hermite polynomial of t
    for (int b = 0; b < hermiteV.Size(); ++b)
        for (int d = 0; d < kSurfaceDimension; ++d) {
            // Summing over a first leaves one product for each b and component. With continuity 1
            // both ways that is 4 grid updates instead of 16.
            for (std::vector<double>& part : alongS) part.assign(hermiteU.roots.Length(), 0.0);
            for (int a = 0; a < hermiteU.Size(); ++a) {
                const ParitySums::Parts parts = hermiteU[a];
                const double derivative = corners[a][b][d];
                for (const int parity : {0, 1})
                    for (std::size_t q = 0; q < parts[parity].size(); ++q)
                        alongS[parity][q] += derivative * parts[parity][q];
            }
            // The factor is 1 because NodeDerivatives has already scaled the corners to the
            // square.
            sums.SubtractProduct(d, 1, {alongS[0], alongS[1]}, hermiteV[b]);
        }
}

bool KIVMathApproxPatch::EvaluateOnGrid(const KIVMathApproxContext& context,
                                        KIVMathApproxEvaluatorIsoFunctionXY& evaluator, ParitySums& sums) const {
    std::vector<double> points[] = {kiv::GaussAbscissas(context.GetRootsU(), UMin(), UMax()),
                                    kiv::GaussAbscissas(context.GetRootsV(), VMin(), VMax())};
    // Sampling runs along the favourite isos: those of constant V are traversed in U.
    const auto along = context.GetFavouriteIso() == KIVMathApproxFunctionXY::kConstantV ? kDirU : kDirV;
    const std::vector<double>& isoValues = points[kiv::Across(along)];
    const int lineSize = static_cast<int>(points[along].size()) * kSurfaceDimension;
    std::vector<double> values(isoValues.size() * lineSize);
    for (std::size_t line = 0; line < isoValues.size(); ++line) {
        evaluator.SetIso(along, isoValues[line], 0);
        // A failure leaves before any sample has reached the sums, and Discretise then drops them.
        if (evaluator.Sample(0, points[along], std::span(values).subspan(line * lineSize, lineSize)) != 0) return false;
    }

    // The samples lie line after line, so the parameter that runs along a line has the short
    // stride. With 6 points on a line, the strides are 3 and 18.
    const int strideU = along == kDirU ? kSurfaceDimension : lineSize;
    const int strideV = along == kDirU ? lineSize : kSurfaceDimension;
    const int nu = context.GetRootsU().Upper(), nv = context.GetRootsV().Upper();
    for (int d = 0; d < kSurfaceDimension; ++d)
        for (int p = 1; p <= nv; ++p) {
            // The abscissas ascend, with the roots mirrored about the middle. For nv = 3, root 1
            // is at positions 3 and 2, and root 3 at 5 and 0.
            const double *above = &values[(nv + p - 1) * strideV + d], *below = &values[(nv - p) * strideV + d];
            for (int q = 1; q <= nu; ++q) {
                const int right = (nu + q - 1) * strideU, left = (nu - q) * strideU;
                for (const int parityS : {0, 1}) {
                    // The sign is 1 for the even part in s and -1 for the odd part. For f = s at
                    // root 0.5 the four samples are 0.5 and -0.5 twice, so the sum that is odd in
                    // s and even in t gets 2, and the other three get 0.
                    const double sign = 1 - 2 * parityS;
                    const double upper = above[right] + sign * above[left], lower = below[right] + sign * below[left];
                    sums.Row(d, parityS, 0, p)[q] += upper + lower;
                    sums.Row(d, parityS, 1, p)[q] += upper - lower;
                }
            }
        }
    return true;
}
