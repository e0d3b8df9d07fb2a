/*
 * Runs the approximation of a function of two parameters from its settings to the finished
 * surface. Perform builds the contexts, checks the domain and tolerances, clears the earlier
 * result, computes the patches and converts them, then measures the errors. Only a run that passes
 * the last check sets the done flag, which GetResult requires before it reads the surface. The
 * setters may be called in any order before Perform, because the degree limit is matched to the
 * continuity again when the contexts are built.
 */
#include "KIVMathApproxXYImp.h"

#include "KIVMathApproxOperators.h"
#include "KIVSoftwareConfiguration.h"

using kiv::kSurfaceDimension;

namespace {

constexpr int kMaxPrecisionCode = 3;
constexpr int kMinC2Degree = 3;
constexpr int kNbSides = 4;

std::array<int, 3> CountSubSpaces(KIVMathApproxFunctionXY* iFunc) {
    KIV_ASSERT(NULL != iFunc);
    return {iFunc->NbSubSpaces(1), iFunc->NbSubSpaces(2), iFunc->NbSubSpaces(3)};
}

// Counts the levels that the configuration has reached, so the result runs from 0 to 6 and does
// not depend on the order of the list. A level that reaches three of them gives 3.
short VersionIndex(const KIVSoftwareConfiguration* config) {
    constexpr std::array kLevels = {
        KIVZMDVersionLevel_PowerDef_ApplyOnTabulatedCylinder,
        KIVZMDVersionLevel_ApproxNetwork_Level2,
        KIVZMDVersionLevel_MarshMallow_Level10,
        KIVZMDVersionLevel_ApproxNetwork_Level4,
        KIVZMDVersionLevel_Apply_ImproveCutSens,
        KIVZMDVersionLevel_PowerDef_ApproxLevel6,
    };
    const int level = GetZMDLevel(config, "Bid");
    return static_cast<short>(std::ranges::count_if(kLevels, [level](int reached) { return level >= reached; }));
}

} // namespace

// The arrays are sized from the number of subspaces of dimension 3, so that count must be
// initialised before them. The order of the member declarations ensures this.
KIVMathApproxXYImp::KIVMathApproxXYImp(KIVSoftwareConfiguration* config, const KIVMathInterval& u,
                                       const KIVMathInterval& v, KIVMathApproxFunctionXY* iFunc)
    : _config(config), _domain{u, v}, _nbSubSpaces(CountSubSpaces(iFunc)), _tolerances(1, _nbSubSpaces[2]),
      _boundaryTolerances(1, _nbSubSpaces[2], 1, kNbSides), _evaluator(iFunc, u, v), _maxErrors(1, _nbSubSpaces[2]) {}

int KIVMathApproxXYImp::SetTolerance(int dimension, int index, double tolerance) {
    if (dimension != kSurfaceDimension || _tolerances.Length() == 0) return kiv::kFailure;
    _tolerances(index) = tolerance;
    // The four sides take the same tolerance as the interior, so a later call replaces both.
    for (int side = 1; side <= kNbSides; ++side) _boundaryTolerances(index, side) = tolerance;
    return 0;
}

int KIVMathApproxXYImp::SetContinuity(int continuityU, int continuityV) {
    // Both values are checked before either is stored, so a refused call leaves the earlier pair
    // intact.
    if (!kiv::IsContinuity(continuityU) || !kiv::IsContinuity(continuityV)) return kiv::kFailure;
    _continuity = {continuityU, continuityV};
    return 0;
}

int KIVMathApproxXYImp::SetDegrees(int maxDegreeU, int maxDegreeV, int maxPatches, int precisionCode, int favouriteIso,
                                   int initialPatches) {
    const auto storeDegree = [this](KIVMathApproxDirection direction, int degree) {
        // The test applies to the degree as requested, and the stored value is then raised to suit
        // the continuity. With continuity 2, a request for 3 is stored as max(3, 2 * 2 + 1) = 5.
        return kiv::StoreIf(degree <= kiv::kMaxApproxDegree, std::max(degree, 2 * _continuity[direction] + 1),
                            _maxDegree[direction]);
    };
    const bool isIsoCode =
        favouriteIso == KIVMathApproxFunctionXY::kConstantU || favouriteIso == KIVMathApproxFunctionXY::kConstantV;
    // The six settings are handled independently and their codes added, so a refused value does
    // not keep the others from being stored. A precision code of 7 is lowered to 3, while a
    // negative one is refused.
    return storeDegree(kDirU, maxDegreeU) + storeDegree(kDirV, maxDegreeV) +
           kiv::StoreIf(maxPatches >= 1, maxPatches, _maxPatches) +
           kiv::StoreIf(precisionCode >= 0, std::min(precisionCode, kMaxPrecisionCode), _precisionCode) +
           kiv::StoreIf(isIsoCode, favouriteIso, _favouriteIso) +
           kiv::StoreIf(initialPatches >= 1, initialPatches, _initialPatches);
}

int KIVMathApproxXYImp::SetIsoToleranceFactor(double factor) {
    _isoToleranceFactor = factor;
    return 0;
}

int KIVMathApproxXYImp::Perform() {
    if (const int code = InitContexts()) return code;
    for (const KIVMathInterval& range : _domain)
        if (!std::isfinite(range.Length()) || range.Length() <= 0) return KIV_REPORT_NULL(kiv::kFailure);
    if (!kiv::AreTolerances(_tolerances)) return KIV_REPORT_NULL(kiv::kFailure);

    // This comes after the checks, so a call that they refuse leaves the outcome of the previous
    // run in place.
    ClearResult();
    if (const int code = ComputeSurface()) return code;
    if (!IsFinite()) return KIV_REPORT("The surface or its error is not finite", kiv::kFailure);

    ComputeErrors();
    if (_criterion) ComputeCriterionErrors();
    // The errors must have been computed by now, since this test looks at them as well as at the
    // surface.
    if (IsBelowNormal()) {
        ClearResult();
        return KIV_REPORT("The surface or its error is below the normal range", kiv::kFailure);
    }
    _isDone = true;
    return 0;
}

/// From the first grid to the surface. A function that fails throws KIVMathInternalError, but one that gives a result
/// that is not finite returns 1.
int KIVMathApproxXYImp::ComputeSurface() {
    try {
        // RegularCuts keeps the present cuts of a direction whose cutting refuses, so the network
        // is emptied first to keep those of an earlier run out of the new grid.
        _network = KIVMathApproxNetwork();
        // The number of patches becomes the side of a square grid, rounded down so that it stays
        // within both counts. With 10 initial patches and a maximum of 16, the side is 3 and the
        // grid has 9 patches.
        InitGrid(static_cast<int>(std::sqrt(std::min(_initialPatches, _maxPatches))), kCutBoth);
        return _criterion ? ComputePatchesWithCriterion() : ComputePatches();
    } catch (const KIVMathInternalError&) {
        if (!_evaluator.HasGivenNonFinite()) throw;
        return KIV_REPORT("The function is not finite", kiv::kFailure);
    }
}

/// Returns 666 for each context that is not valid.
int KIVMathApproxXYImp::InitContexts() {
    const auto limit = [this](KIVMathApproxDirection direction) {
        // The limit is one more than a degree. For a maximum degree of 5 and continuity 2, both
        // terms give 6.
        return std::max(_maxDegree[direction] + 1, 2 * _continuity[direction] + 2);
    };
    const int minDegree = _wantsC2Result ? kMinC2Degree : 1; // the context raises it to suit the continuity
    KIVMathApproxContext::Settings settings{
        .favouriteIso = _favouriteIso,
        .continuity = _continuity,
        .degreeLimit = {limit(kDirU), limit(kDirV)},
        .minDegree = {minDegree, minDegree},
        .precisionCode = _precisionCode,
        .nbSubSpaces = _nbSubSpaces,
        .tolerances = _tolerances,
        .boundaryTolerances = _boundaryTolerances,
        .versionIndex = VersionIndex(_config),
    };
    // Both contexts start equal, and the estimation context is replaced below only in one case.
    // The settings may change after this point because the main context is already built.
    _estimationContext = _context = KIVMathApproxContext(settings);
    int code = _context.IsValid() ? 0 : KIVMathApproxContext::ReportFailure();

    // Code 0 computes too few terms to judge a coarse grid.
    if (settings.versionIndex >= kVersionFinerEstimate && _precisionCode == 0) {
        settings.precisionCode = 1;
        settings.versionIndex = kVersionOldest;
        _estimationContext = KIVMathApproxContext(settings);
        // The codes add up, so two contexts that are not valid give 1332.
        if (!_estimationContext.IsValid()) code += KIVMathApproxContext::ReportFailure();
    }
    return code;
}

void KIVMathApproxXYImp::ClearResult() {
    // Set even if the run fails later, so that GetResult can tell a failed run from no run at all.
    _hasRun = true;
    _isDone = false;
    _surface = nullptr;
    _maxErrors.Init(0);
    _criterionMaxError = _criterionMaxRatio = 0;
}

int KIVMathApproxXYImp::GetResult(int dimension, int index, int& degreeU, int& degreeV, int& nbKnotsU, int& nbKnotsV,
                                  int& nbPolesU, int& nbPolesV, double* knotsU, double* knotsV, int* multiplicitiesU,
                                  int* multiplicitiesV, double* poles) {
    if (!knotsU || !knotsV || !multiplicitiesU || !multiplicitiesV || !poles) return KIV_REPORT_NULL(kiv::kNullInput);
    if (!_hasRun) return KIV_REPORT_NULL(kiv::kNullInput);
    if (dimension != kSurfaceDimension || index > _maxErrors.Length()) return kiv::kFailure;
    // After a failed run the sizes are set to zero, whereas the refusals above leave the caller's
    // variables untouched.
    if (!_isDone) {
        degreeU = degreeV = nbKnotsU = nbKnotsV = nbPolesU = nbPolesV = 0;
        return kiv::kFailure;
    }
    degreeU = _surface->UDegree();
    degreeV = _surface->VDegree();
    nbKnotsU = _surface->NbUKnots();
    nbKnotsV = _surface->NbVKnots();
    nbPolesU = _surface->NbUPoles();
    nbPolesV = _surface->NbVPoles();
    return _surface->GetResult(knotsU, knotsV, multiplicitiesU, multiplicitiesV, poles);
}

double KIVMathApproxXYImp::GetMaxError(int dimension, int index) {
    return dimension == kSurfaceDimension && index <= _maxErrors.Length() ? _maxErrors(index) : 0;
}

// The criterion has one value for the whole surface, so 1 is the only index that can give
// something other than 0.
double KIVMathApproxXYImp::GetCriterionMaxError(int dimension, int index) {
    return dimension == kSurfaceDimension && index == 1 ? _criterionMaxError : 0;
}

double KIVMathApproxXYImp::GetCriterionMaxRatio(int dimension, int index) {
    return dimension == kSurfaceDimension && index == 1 ? _criterionMaxRatio : 0;
}

KIVMathApproxXY* CreateKIVMathApproxXY(KIVSoftwareConfiguration* config, const KIVMathInterval& U,
                                       const KIVMathInterval& V, KIVMathApproxFunctionXY* function) {
    return kiv::CreateOrNull<KIVMathApproxXYImp>(config, U, V, function);
}

// A null pointer is accepted, since delete ignores it.
void RemoveKIVMathApproxXY(KIVMathApproxXY* approximator) {
    delete approximator;
}
