#pragma once

#include "KIVMathMarshPUMOption.h"
#include "KIVMathMarshSolver.h"
#include "KIVPUMMarshFunction.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

/// The partition-of-unity solver: one direct sub-solver per problem of a KIVPUMMarshGeometry, and their blend.
///
/// The blend of local fits meets a pinpoint because each of them does. It would not meet a linear constraint between
/// several points, whose weights differ. So a first solve finds values for its members that satisfy it, these take its
/// place as pinpoints, and the problems concerned are solved again.
class KIVPUMMarshSolver final : public KIVMathMarshSolver {
public:
    /// Both may be null. The configuration stays the caller's; the option is copied.
    KIVPUMMarshSolver(const KIVSoftwareConfiguration* configuration, const KIVMathMarshPUMOption* option);

    int SetLevel(short codeLevel) override;
    int SetKernelLevel(short kernelLevel) override;
    void SetMute(unsigned char mute) override;
    int SetScaleMaxDim(double factor) override;
    int SetMultiQuadC(double constant) override;
    int SetPreFunc(KIVMathMarshFunction* function) override;
    int ActivatePreFunc(unsigned char active) override;
    int FreezeScale(const KIVMathPoint& centre, double factor) override;
    int KeepSolAndSecMember(int keep) override;
    void SetDebugFactory(KIVMathDebugFactory* factory) override { _debugFactory = factory; }

    void Init() override;
    void Load(KIVIMathMarshPPCArray* constraints) override;
    void Load(KIVIMathMarshLXYZCArray* constraints) override;
    void Load(KIVIMathMarshLSCArray* constraints) override;
    int NumberOfPunctualLoad() const override { return _pointCount; }
    unsigned char TooPunctualLoad() const override { return 0; }
    unsigned char IsContainLSC() const override { return !_loads.linearScalar.empty(); }
    int DisplayPPCA(KIVMathDebugFactory* factory) const override { return _loads.DisplayPinpoints(factory); }
    int LocatePPCA(KIVIMathMarshPPCArray* array) const override { return _loads.LocatePinpoints(array); }
    KIVIMathMarshPPCArray* GetPPCA(int position) override { return _loads.GetPinpoints(position); }

    int SolveTI(int order, double tolerance) override;
    int SolveTI(KIVMathMarshExternFunction* kernel, double scale, double tolerance) override;

    unsigned char IsAKindOf(const char* className) const override;
    unsigned char IsDone() const override;
    const KIVMathMarshFunction* GetResult() const override { return GetFunction(); }
    const KIVMathMarshSolvingFunction* GetFunction() const override;
    const KIVMathMarshFunction* GetPreFunc() const override { return _preFunction.Get(); }
    unsigned char IsActivatePreFunc() const override { return _preFunctionActive; }
    double GetEnergy() const override;
    double GetResidu() const override;
    double GetCondNumberMinorant() const override;
    double GetMultiQuadC() const override { return _multiQuadC.value_or(kNeverSet); }
    unsigned char IsStreamable() const override { return 0; }

    // Not offered: each of these traces so, and returns 1, -1.0 or false.
    int SolveTIAgain(unsigned char refactorise) override;
    int Clone(KIVMathMarshSolver*& copy) const override;
    int ReplaceLoad(KIVIMathMarshPPCArray* loaded, KIVIMathMarshPPCArray* replacement) override;
    int LoadSymPlane(const KIVMathPlane* plane) override;
    int SaveTarget() override;
    int RazTarget() override;
    int RestoreTarget() override;
    int GetSolAndSecMember(double*& solution, double*& secondMember, int& size, int& polySize, int* capacity) override;
    int GetPolyPart(double*& coefficients, int& size) override;
    int GetPolyWeight(double*& weights, int& size, double parameter) const override;
    double GetRadiusMax() const override;
    int GetConfusedCenter(KIVListValKIVMathPoint& points) const override;
    double GetConfusion() const override;
    unsigned char IsUnderConstrained() const override;
    int Stream(KIVMathStream& stream) const override;

    /// Whether the blend of the last solve meets the caller's derivative constraints, folded with the tolerance and
    /// kernel scale of that solve, as SolveTI asks before it succeeds. It needs the solve's geometry and result. Apart
    /// from SolveTI, only a measure of the cost of this check calls it.
    bool MeetsDerivativeConstraints(double tolerance, double kernelScale) const;

private:
    /// Either form of SolveTI, on a sub-solver.
    using LocalSolve = std::function<int(KIVMathMarshSolver&)>;
    /// Per problem: whether to solve it again.
    using Flags = std::vector<bool>;

    static constexpr double kNeverSet = -666;

    // Loading.
    void CountPoints(const KIVIMathMarshPPCArray& constraints);
    template <class Array>
    void LoadLinear(Array* constraints, std::vector<KIVRef<Array>>& loaded, const char* refusal);
    bool UsesPreFunction() const { return _preFunction && _preFunctionActive; }
    /// What the sub-problems are drawn from.
    KIVMathMarshLoads& EffectiveLoads() { return UsesPreFunction() ? _corrected : _loads; }
    int AddOwnPinpoints(KIVRef<KIVIMathMarshPPCArray> array);
    void DropOwnPinpoints();
    void ForgetSolve();
    double LargestOf(double (KIVMathMarshSolver::*figure)() const, const char* traceWithoutSolver) const;

    // The course of a solve.
    double LoadLimit(double support) const;
    int SetUpProblems(const LocalSolve& solve);
    int SolveProblems(const LocalSolve& solve, double tolerance, double kernelScale);
    /// The distance within which the sub-solves merge pinpoints, in their frame: the caller's tolerance, or at least
    /// the floor for rounding of the whole cloud, which a factor that the caller froze counts as a kernel scale
    /// below 1. Every sub-solve is given it, so that they and the check of the blend fold the same pinpoints.
    double MergeDistance(double tolerance, double kernelScale) const;
    int SolveSubProblems(int worker, int workerCount, const LocalSolve& solve);
    int SolveSubProblem(int id, const LocalSolve& solve);
    bool IsComplement(int id) const { return _geometry->hasComplement() && id == _geometry->idComplement(); }

    // The sub-problems.
    int ApplyPreFunction();
    int ComputeCenterAndScale(KIVMathPoint& centre, double& scale) const;
    std::vector<KIVMathPoint> GatherConstraintPoints() const;
    int BuildGeometry(bool complement, double radius);
    int BuildComplementSubSolver();
    int BuildSubSolvers();
    int BuildSubSolver(int id);
    void LoadSubProblem(int id);
    void addBorderConstraints();
    int ReplaceSpanningLinearConstraints(Flags& flags);
    int ReplaceLinear(const KIVIMathMarshPPCArray& members, KIVMarshConstraintReference reference,
                      KIVPUMMarshRepartition::Map& map, Flags& flags);
    int RebuildFlaggedSubSolvers(const Flags& flags);
    void DisplaySubProblemStatistics() const;

    KIVMathMarshPUMOption _option;
    const KIVSoftwareConfiguration* _configuration;
    KIVMathDebugFactory* _debugFactory = nullptr;
    short _codeLevel = 0; // 0 leaves a sub-solver its default, here and below
    short _kernelLevel = 0;
    std::optional<double> _multiQuadC;
    double _scaleMaxDim = 1;
    bool _doNotMute = false;
    double _frozenScale = 0;
    bool _isScaleCallers = false; // frozen by FreezeScale, not by the first solve
    KIVMathPoint _frozenCentre;
    KIVRef<KIVMathMarshFunction> _preFunction;
    bool _preFunctionActive = false;

    KIVMathMarshLoads _loads;
    int _ownArrayCount = 0; // the last pinpoint arrays of _loads, which a solve put there
    int _pointCount = 0;
    KIVMathBox _box;

    KIVMathMarshLoads _corrected; // what the pre-function leaves of _loads
    KIVRef<KIVMathMarshExternFunction> _kernel;
    KIVRef<KIVPUMMarshGeometry> _geometry;
    KIVPUMMarshRepartition _repartition;
    std::vector<int> _problemIds;
    std::map<int, std::unique_ptr<KIVMathMarshSolver>> _subSolvers;
    KIVRef<KIVPUMMarshFunction> _result;
};
