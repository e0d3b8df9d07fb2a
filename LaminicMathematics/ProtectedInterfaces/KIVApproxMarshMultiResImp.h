#pragma once

#include "KIVApproxMarshMultiRes.h"
#include "KIVMathMarshLoads.h"
#include "KIVMathMarshSolver.h"
#include "KIVMathProgressContext.h"

#include <memory>
#include <vector>

class KIVMarshPixellisation;

/// The multi-resolution approximation; KIVApproxMarshMultiRes describes its use.
///
/// A copy has the same settings and result. It shares the data arrays, which the last of their owners frees.
class KIV_EXPORT KIVApproxMarshMultiResImp : public KIVApproxMarshMultiRes {
public:
    explicit KIVApproxMarshMultiResImp(double resolution);

    int SetData(const KIVMathPoint* points, const KIVMathPoint* targets, int n, double radius, double resolution,
                const KIVMathStructuralConstraint* constraints, int nConstraints, int nMandatory) override;
    int Run() override;
    KIVMathMarshFunction* GetResult() override { return _result.Get(); }
    int GetIndexOfResiduMax() override { return _indexOfResiduMax; }

    int SetTolAbsolute(double tolerance) override;
    double GetTolAbsolute() const override { return _tolAbsolute; }
    void SetMaxLevel(short level) override { _maxLevel = level; }
    void SetOrderForSolve(short order) override { _orderForSolve = order; }
    int SetDensityFirstLevel(int density) final;
    int SetCCFactor(double constant) override;
    void SetRadiusSmoothing(double radius) override { _radiusSmoothing = radius; }
    void SetAuthorisedValueDeviationForSmoothing(double deviation) override { _smoothingDeviation = deviation; }
    double GetAuthorisedValueDeviationForSmoothing() const override { return _smoothingDeviation; }
    void SetJump(KIVMathMarshFunction* jump) override;
    int SetExternalKernel(KIVMathMarshExternFunction* kernel, double scale) override;
    void SetAnisotropyScale(double scale) override { _anisotropyScale = scale; }
    int SetMetric(KIVMathMarshMetric* metric) override;
    int FreezeScale(const KIVMathPoint& centre, double radius) override;
    int UsePUM(bool use) override;
    bool GetUsePUM() const override { return _usePUM; }
    void SetRetryIsAllowed(unsigned char allowed) override { _retryIsAllowed = allowed; }
    void SetNbMaxThreads(int count) override { _nbMaxThreads = count; }
    int GetNbMaxThreads() const override { return _nbMaxThreads; }
    int SetProgressBarFunction(unsigned char (*callback)(int, int), double start, double end) override;
    int SetTolRelative(double tolerance) override;
    double GetTolRelative() const override { return _tolRelative; }
    int SetInterval(KIVMathInterval& interval) override;
    void SetAnisotropy(KIVMathTransformation* anisotropy) override { _anisotropy = anisotropy; }
    void SetDebugFactory(KIVMathDebugFactory* factory) override { _debugFactory = factory; }
    double GetDeltaSmooth() const override { return 0; }

    /// The radius to try after one that kept so many points, at least `increment` larger; 0 when they are few enough
    /// for the first level.
    double FixRadius(double radius, int kept, double increment) const;
    /// Clears the flag, one per point, of each point whose value lies farther than the smoothing deviation outside the
    /// interval. Returns 0, or 666 without flags or data. The integer is not used.
    int FiltreByInterval(unsigned char* flags, KIVMathInterval& interval, int& unused) const;
    /// Both do nothing and return 0.
    int AutoSmooth(KIVMathMarshSolver* /*solver*/, unsigned char* /*flags*/) { return 0; }
    int SaveSelection(int /*level*/, unsigned char* /*flags*/, int /*count*/) { return 0; }

private:
    /// What a run carries from one level to the next.
    struct Level {
        int number = 1;
        double radius = 0;
        /// Which are in use: one per point, then one per structural constraint.
        std::vector<unsigned char> flags;
        /// On the first level, for each point in use, the others that it is averaged with.
        std::vector<KIVRawCollint> neighbours;
        /// Of the flags that are set; after a solve, of the points alone.
        int count = 0;
        double progressStart = 0;
    };

    /// Over the points that are not in use.
    struct Fit {
        double largestResidual = 0;
        double percentOut = 0; ///< of tolerance, among all the points
    };

    int CheckData() const;
    int SmoothInput();
    int RunLevel();
    int RefineUntilDone();
    int Residu(const Level& level, Fit& fit);
    bool IsAskedToStop() const { return _progress && _progress->SetProgressValue(0); }

    int Select(Level& level);
    void FirstFilter(std::vector<unsigned char>& flags);
    void FilterOnce(const std::vector<KIVMathPoint>& points, KIVMarshPixellisation& grid,
                    std::vector<unsigned char>& flags) const;
    void ApproxFiltrage(Level& level) const;
    int FindNeighbours(Level& level) const;
    KIVRawCollint SelectNeighbours(int index, const KIVMarshPixellisation& grid, double radius) const;

    int Solve(Level& level);
    int Solve2(Level& level, bool wantMultipole, bool forcePUM);
    KIVRef<KIVIMathMarshPPCArray> LoadPPC(const Level& level) const;
    KIVMathMarshLoads LoadStructuralData(const Level& level) const;
    std::unique_ptr<KIVMathMarshSolver> CreateSolver(bool wantMultipole, bool forcePUM);
    void Configure(KIVMathMarshSolver& solver, const Level& level, double progressEnd) const;
    int RunSolver(KIVMathMarshSolver& solver, const Level& level);
    int AddToResult(const KIVMathMarshFunction* function, const Level& level);

    std::shared_ptr<const KIVMathPoint[]> _points;
    std::shared_ptr<const KIVMathPoint[]> _targets;
    std::shared_ptr<const KIVMathStructuralConstraint[]> _constraints;
    int _pointCount = 0;
    int _constraintCount = 0;
    int _mandatoryCount = 0;
    double _radius = 0;
    double _resolution;

    double _tolAbsolute;
    int _maxLevel = 4;
    int _orderForSolve = 2;
    double _scaleMaxDim = 4.1;
    int _NbMaxPntsAtLevel1 = 0;
    double _ccFactor = 0;
    double _radiusSmoothing = 0;
    double _smoothingDeviation = 0;
    KIVRef<KIVMathMarshFunction> _jump;
    KIVRef<KIVMathMarshExternFunction> _externalKernel;
    double _kernelScale = 1;
    double _anisotropyScale = 1;
    KIVRef<KIVMathMarshMetric> _metric;
    KIVMathPoint _frozenCentre;
    double _frozenRadius = 0;
    bool _usePUM = false;
    bool _retryIsAllowed = false;
    int _nbMaxThreads = 0;
    KIVRef<KIVMathProgressContext> _progress;
    double _tolRelative = 0;
    KIVMathInterval _interval;
    KIVMathTransformation* _anisotropy = nullptr;
    KIVMathDebugFactory* _debugFactory = nullptr;

    double _boxDiagonal = 1;
    double _scale = 0;                   // of the first level's function
    std::vector<double> _smoothedValues; // replace the x of the targets, unless empty
    std::vector<double> _residuals;
    int _indexOfResiduMax = -1;
    std::vector<KIVRef<KIVMathMarshFunction>> _levelFunctions;
    KIVRef<KIVMathMarshFunction> _result;
};
