/*
 * Approximates a function of two parameters by a surface built from a grid of polynomial patches.
 * The network holds the patches and the framework holds the isos along their borders, so both must
 * have the same cuts, which InsertCut ensures. The loops approximate the isos first, then the
 * patches that rest on them, and cut the grid where a tolerance or the criterion is missed and the
 * budget allows. The accepted patches are then converted to the surface that GetResult reads.
 */
#pragma once

#include "KIVConvert_GridPolynomialToPoles.h"
#include "KIVMathApproxDichoCutting.h"
#include "KIVMathApproxNetwork.h"
#include "KIVMathApproxXY.h"

class KIVMathApproxGridStatistics;

class KIVMathApproxXYImp final : public KIVMathApproxXY {
public:
    KIVMathApproxXYImp(KIVSoftwareConfiguration* config, const KIVMathInterval& u, const KIVMathInterval& v,
                       KIVMathApproxFunctionXY* iFunc);

    int SetTolerance(int dimension, int index, double tolerance) override;
    int SetContinuity(int continuityU, int continuityV) override;
    int SetDegrees(int maxDegreeU, int maxDegreeV, int maxPatches, int precisionCode, int favouriteIso,
                   int initialPatches) override;
    // The cuttings are not owned and must live until Perform has returned. A null one stands for
    // the default cutting.
    void SetCuttings(KIVMathApproxCutting* u, KIVMathApproxCutting* v) override { _cuttings = {u, v}; }
    // Null selects the loop that looks at tolerances alone. The criterion is not owned and must
    // live as long as it may be used.
    void SetCriterion(KIVMathApproxCriterion* criterion) override { _criterion = criterion; }
    void SetC2Result() override { _wantsC2Result = true; }
    int SetIsoToleranceFactor(double factor) override;
    int Perform() override;
    int IsDone() override { return _isDone; }
    int GetResult(int dimension, int index, int& degreeU, int& degreeV, int& nbKnotsU, int& nbKnotsV, int& nbPolesU,
                  int& nbPolesV, double* knotsU, double* knotsV, int* multiplicitiesU, int* multiplicitiesV,
                  double* poles) override;
    double GetMaxError(int dimension, int index) override;
    double GetCriterionMaxError(int dimension, int index) override;
    double GetCriterionMaxRatio(int dimension, int index) override;

private:
    using IsoWithEnds = KIVMathApproxFramework::IsoWithEnds;
    /// Cuts in U, then in V.
    using CutLists = std::array<std::vector<double>, 2>;
    /// The cut through a patch that each cutting is willing to make.
    using Offers = std::array<std::optional<double>, 2>;

    /// How far a grid may grow.
    struct Limits {
        int total;
        int perDirection;
    };

    /// What to do about an iso that misses its tolerance by at least a threshold.
    enum class IsoRemedy { None, Cut, Regrid };

    int InitContexts();
    void ClearResult();
    int ComputeSurface();

    // The grid.
    KIVMathApproxCutting& Cutting(KIVMathApproxDirection direction);
    // The same number bounds the total and each direction, so with 16 patches a grid may grow as
    // long as 16 by 1.
    Limits Budget() const { return {_maxPatches, _maxPatches}; }
    bool Fits(KIVMathApproxCut cut, Limits limits) const;
    CutLists RegularCuts(int n, KIVMathApproxCut directions);
    void BuildGrid(const CutLists& cuts);
    void InitGrid(int n, KIVMathApproxCut directions);
    bool RefineGrid(KIVMathApproxCut directions);
    void InsertCut(KIVMathApproxDirection direction, double cut);
    Offers AskCuttings(const KIVMathApproxPatch& patch, KIVMathApproxCut directions = kCutBoth);
    bool InsertCuts(KIVMathApproxCut decision, const Offers& offers);
    KIVMathApproxPermission Permission(bool isUOffered, bool isVOffered) const;

    // The loops.
    void ApproximateIso(const KIVMathApproxContext& context, IsoWithEnds& current, bool force);
    bool CutIso(const KIVMathApproxIso& iso, IsoRemedy remedy);
    // The default threshold of -1 is below any error that is zero or more, so it lets every miss
    // qualify for the remedy.
    void ApproximateIsos(IsoRemedy remedy, Limits limits, double threshold = -1);
    KIVMathApproxPatch DiscretisedPatch(int k);
    void ApproximatePatch(KIVMathApproxPatch& patch, KIVMathApproxPermission permission);
    int ComputePatches();

    // The loops with a criterion.
    int ComputePatchesWithCriterion();
    void CutOrKeepPatch(int k, int checkMode, int cutMode);
    bool CutForC2Surface(int cutMode);

    // The loop of regular cuts.
    void ComputeRegularCuts();
    void ApproximateUncut();
    KIVMathApproxGridStatistics GatherStatistics();
    bool RefineRegularly(const KIVMathApproxGridStatistics& statistics, int maxPerDirection);
    bool CutWorstPatch(const KIVMathApproxGridStatistics& statistics);
    void InitRegularGrid(Limits limits, double threshold);
    bool RefineAsEstimated(KIVMathApproxCut directions, Limits limits);
    std::optional<KIVMathApproxCut> RealignEstimationContext(double threshold);
    KIVMathApproxCut EstimateRefinement(double threshold);

    // The surface.
    int ConvertToPoles(int continuityU, int continuityV);
    void FillPatchCoefficients(const KIVMathApproxPatch& patch, std::vector<double>& coefficients) const;
    /// Whether the surface and the errors of every patch, those of the criterion too, are finite.
    bool IsFinite() const;
    /// Whether the errors, or the surface itself, are so small that they keep fewer digits than a normal number.
    bool IsBelowNormal() const;
    void ComputeErrors();
    void ComputeCriterionErrors();

    KIVSoftwareConfiguration* _config;
    std::array<KIVMathInterval, 2> _domain;
    // Must stay declared before the arrays of tolerances and errors, whose sizes the constructor
    // takes from it.
    std::array<int, 3> _nbSubSpaces; // of dimension 1, 2 and 3
    KIVTColStd_Array1OfReal _tolerances;
    KIVTColStd_Array2OfReal _boundaryTolerances;
    int _favouriteIso = KIVMathApproxFunctionXY::kConstantV;
    std::array<int, 2> _continuity = {2, 2};
    int _precisionCode = 1;
    std::array<int, 2> _maxDegree = {kiv::kMaxApproxDegree, kiv::kMaxApproxDegree};
    int _maxPatches = 16;
    int _initialPatches = 1;
    double _isoToleranceFactor = 2.1;
    bool _wantsC2Result = false;
    std::array<KIVMathApproxCutting*, 2> _cuttings = {};
    KIVMathApproxDichoCutting _defaultCutting;
    KIVMathApproxCriterion* _criterion = nullptr;
    KIVMathApproxEvaluatorIsoFunctionXY _evaluator;

    KIVMathApproxContext _context;
    // A copy of the main context, except when precision code 0 is in force and the version index
    // is high enough. It then has code 1 and the oldest version index.
    KIVMathApproxContext _estimationContext;
    // Patch numbers refer to the present grid, so a number found before a cut may denote another
    // patch after it.
    KIVMathApproxNetwork _network;
    KIVMathApproxFramework _framework;
    // Set whenever the grid is built or cut, and cleared once the isos have been approximated.
    // While it is false, ApproximateIsos returns at once.
    bool _hasPendingIsos = false;

    std::unique_ptr<KIVConvert_GridPolynomialToPoles> _surface;
    std::array<Handle_KIVTColStd_HArray1OfReal, 2> _flatKnots;
    KIVTColStd_Array1OfReal _maxErrors;
    double _criterionMaxError = 0;
    double _criterionMaxRatio = 0;
    // Becomes true when a run clears the old result, whatever its outcome, while the flag below
    // becomes true only at the end of a successful run.
    bool _hasRun = false;
    bool _isDone = false;
};
