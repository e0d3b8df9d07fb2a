#pragma once

#include "KIVMathApproxCriterion.h"
#include "KIVMathApproxFramework.h"

#include <memory>

/// One rectangle of the grid and its polynomial, written in (s, t) on the square [-1, 1] x [-1, 1].
///
/// The polynomial is a boundary part, which blends the four isos and the four corners, plus a Jacobi series that
/// vanishes on the boundary. Call Discretise, Approximate, then Finalise. Copies share the arrays.
class KIVMathApproxPatch {
public:
    KIVMathApproxPatch(const KIVMathInterval& u, const KIVMathInterval& v, int continuityU, int continuityV)
        : _range{u, v}, _continuity{continuityU, continuityV} {}

    const KIVMathInterval& Range(KIVMathApproxDirection direction) const { return _range[direction]; }
    double UMin() const { return _range[kDirU].low; }
    double UMax() const { return _range[kDirU].high; }
    double VMin() const { return _range[kDirV].low; }
    double VMax() const { return _range[kDirV].high; }
    int ContinuityU() const { return _continuity[kDirU]; }
    int ContinuityV() const { return _continuity[kDirV]; }
    void SetDomain(const KIVMathInterval& u, const KIVMathInterval& v) { _range = {u, v}; }
    void Reset() { *this = KIVMathApproxPatch(_range[kDirU], _range[kDirV], ContinuityU(), ContinuityV()); }

    /// Samples, on the Gauss grid, what the boundary part leaves of the function. The isos must be approximated.
    void Discretise(const KIVMathApproxContext& context, const KIVMathApproxFramework& framework,
                    KIVMathApproxEvaluatorIsoFunctionXY* iFunc);
    /// False when the function failed.
    bool IsDiscretised() const { return _residual != nullptr; }

    /// Computes the series and its degrees, or decides on a cut. With a permission it gives up as soon as it knows that
    /// the tolerance is missed: to keep such a patch, approximate it again without one.
    void Approximate(const KIVMathApproxContext& context, const KIVMathApproxFramework& framework,
                     KIVMathApproxPermission permission, KIVMathApproxCriterion* criterion);
    /// False when the degree limits are below the minimum degrees.
    bool IsComputed() const { return _isComputed; }
    /// Within tolerance, or accepted as it is.
    bool IsAccepted() const { return _isAccepted; }
    /// Accepts a finalised patch for good, and frees its samples and its series.
    void Accept();
    /// It may go beyond the permission when that was none, and is a mere hint on a patch within tolerance.
    KIVMathApproxCut CutDecision() const { return _cutDecision; }

    /// Adds up the polynomial in power form, and the errors of the sides; once per approximation.
    void Finalise(const KIVMathApproxContext& context, const KIVMathApproxFramework& framework);
    /// Component d of s^i t^j lies at (i * degreeLimitV + j) * 3 + d, whatever the degrees.
    std::span<const double> Coefficients() const { return _powers->Items(); }
    int NbCoefficientsU() const { return _nbCoefficients[kDirU]; }
    int NbCoefficientsV() const { return _nbCoefficients[kDirV]; }
    void RaiseCoefficientCounts(int nbU, int nbV);

    double MaxError() const { return _maxError; }
    double AverageError() const { return _averageError; }
    /// The larger error of the two sides that run along U, then the same for V.
    const std::array<double, 2>& SideErrors() const { return _sideErrors; }

    /// No cut when the criterion is satisfied; otherwise the hint, or the patch's own decision for kCutUndecided.
    KIVMathApproxCut CheckCriterion(const KIVMathApproxContext& context, KIVMathApproxCriterion* Crit,
                                    KIVMathApproxCut hint);
    /// Asks the criterion about a polynomial that stands for this patch, and keeps the errors it found. The
    /// coefficients are three blocks in the layout of KIVMathPolynomXY; `worst` may be null.
    bool Measure(KIVMathApproxCriterion& criterion, int degreeU, int degreeV, std::span<const double> coefficients,
                 KIVMathPoint2D* worst);
    double CriterionMaxError() const { return _criterionMaxError; }
    double CriterionMaxRatio() const { return _criterionMaxRatio; }

private:
    using Boundary = KIVMathApproxFramework::Boundary;
    using IndexRange = KIVMathJacobiPolynomialXY::Range;
    /// Mixed derivatives with respect to (s, t), by [2 * order in s + end in s][2 * order in t + end in t].
    using Corners = std::array<std::array<KIVMathVector, 6>, 6>;
    class ParitySums;
    struct HermiteAtRoots;
    struct Fit;
    class PowerForm;

    /// What turns a derivative in a parameter into one on the square.
    double Scale(KIVMathApproxDirection direction, int order) const;
    Corners NodeDerivatives(const Boundary& boundary) const;

    void ComputeBoundaryResidual(const KIVMathApproxContext& context, const Boundary& boundary, ParitySums& sums) const;
    void SubtractUIsoPart(const Boundary& boundary, const HermiteAtRoots& hermiteU, ParitySums& sums) const;
    void SubtractVIsoPart(const Boundary& boundary, const HermiteAtRoots& hermiteV, ParitySums& sums) const;
    void SubtractCornerPart(const Boundary& boundary, const HermiteAtRoots& hermiteU, const HermiteAtRoots& hermiteV,
                            ParitySums& sums) const;
    bool EvaluateOnGrid(const KIVMathApproxContext& context, KIVMathApproxEvaluatorIsoFunctionXY& evaluator,
                        ParitySums& sums) const;

    double SideError(const Boundary& boundary);
    void ProjectU(Fit& fit, IndexRange u) const;
    void ProjectV(Fit& fit, IndexRange u, IndexRange v) const;
    bool ComputeCoefficients(Fit& fit, KIVMathApproxPermission permission);
    bool ComputeCoefficientsNoCut(Fit& fit);
    void ReduceDegrees(Fit& fit);
    KIVMathApproxCut SuggestCut(const Fit& fit) const;

    void AddBoundaryPart(const KIVMathApproxContext& context, const Boundary& boundary, PowerForm& form) const;
    void AddUIsoPolynomials(const KIVMathApproxContext& context, const Boundary& boundary, PowerForm& form) const;
    void AddVIsoPolynomials(const KIVMathApproxContext& context, const Boundary& boundary, PowerForm& form) const;
    void SubtractCornerTensor(const KIVMathApproxContext& context, const Corners& corners, PowerForm& form) const;
    Corners DoubleCounted(const Boundary& boundary) const;
    static std::array<double, 6> EndDerivatives(int order, std::span<const double> coefficients);
    void ComputeErrors(const Boundary& boundary);
    void TrimDegrees(const KIVMathApproxContext& context, const PowerForm& form);
    void RefineCutDecision(const KIVMathPoint2D& worst);

    std::array<KIVMathInterval, 2> _range;
    std::array<int, 2> _continuity;
    std::array<int, 2> _nbCoefficients = {};
    bool _isAccepted = false;
    bool _isComputed = false;
    bool _isFinalised = false;
    KIVMathApproxCut _cutDecision = kNoCut;
    std::shared_ptr<const ParitySums> _residual;
    Handle_KIVTColStd_HArray1OfReal _jacobi;
    Handle_KIVTColStd_HArray1OfReal _powers;
    double _maxError = 0;
    double _averageError = 0;
    std::array<double, 2> _sideErrors = {};
    double _criterionMaxError = 0;
    double _criterionMaxRatio = 0;
};
