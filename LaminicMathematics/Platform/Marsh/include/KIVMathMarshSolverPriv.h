#pragma once

#include "KIVMathMarshLoads.h"
#include "KIVMathMarshMetric.h"
#include "KIVMathMarshSolver.h"
#include "KIVMathProgressContext.h"
#include "KIVMathTransformation.h"
#include "KIVSoftwareConfiguration.h"

#include <memory>
#include <optional>

class KIVBasic2MarshCSTConditioner;
class KIVBasicMarshSolverImp;
class KIVMathMarshFunctionImp;

/// The base of the solvers that set up one system for all the constraints; on its own it solves that system dense.
///
/// A solve makes a new function, has BuildConditionner turn the loads into equations, and runs the basic solver that
/// BuildBasicSolver provides. A caller needs this class only to set a metric, a progress context or a thread count on
/// a solver that IsAKindOf("KIVMathMarshSolverPriv").
class KIV_EXPORT KIVMathMarshSolverPriv : public KIVMathMarshSolver {
public:
    /// Both may be null. Distances are measured between the transformed points; values are not transformed. Derivative
    /// constraints need a transformation that is a mere translation (else 33).
    KIVMathMarshSolverPriv(const KIVMathTransformation* transformation, const KIVSoftwareConfiguration* configuration);
    KIVMathMarshSolverPriv& operator=(const KIVMathMarshSolverPriv&) = delete;
    ~KIVMathMarshSolverPriv() override;

    /// Measures distances with this metric, or without one when null; no derivative constraints then (33).
    /// The solver takes a reference.
    int SetMetric(KIVMathMarshMetric* metric);
    /// A solve takes the context from 0 to 1, and returns 110 when told to stop. The solver takes a reference.
    void SetProgressContext(KIVMathProgressContext* progress) { _progress = progress; }
    virtual void SetNbMaxThreads(int count) { _settings.threadCount = count; }
    virtual int GetNbMaxThreads() const { return _settings.threadCount; }

    /// The order of the polynomial part of the last solve.
    int GetOrder() const;
    /// Gives the result a polynomial part of at least this order, whatever the kernel.
    void SetMinimumOrder(int order) { _settings.minimumOrder = order; }
    /// Marks a solver whose result serves another algorithm, which judges its accuracy itself. Any other returns 100
    /// when rounding leaves an error above 1e-3 of the prescribed displacements.
    void SetInternalUse(bool internalUse) { _settings.internalUse = internalUse; }

    int SetLevel(short codeLevel) override;
    int SetKernelLevel(short kernelLevel) override;
    void SetMute(unsigned char mute) override { _settings.mute = mute; }
    int SetScaleMaxDim(double factor) override;
    int SetMultiQuadC(double constant) override;
    int SetPreFunc(KIVMathMarshFunction* function) override;
    int ActivatePreFunc(unsigned char active) override;
    int FreezeScale(const KIVMathPoint& centre, double factor) override;
    void SetDebugFactory(KIVMathDebugFactory* /*factory*/) override {}

    void Init() override;
    void Load(KIVIMathMarshPPCArray* constraints) override;
    void Load(KIVIMathMarshLXYZCArray* constraints) override;
    void Load(KIVIMathMarshLSCArray* constraints) override;
    int ReplaceLoad(KIVIMathMarshPPCArray* loaded, KIVIMathMarshPPCArray* replacement) override;
    int LoadSymPlane(const KIVMathPlane* plane) override;
    int SaveTarget() override;
    int RazTarget() override;
    int RestoreTarget() override;
    int NumberOfPunctualLoad() const override { return _loads.CountPoints(); }
    unsigned char TooPunctualLoad() const override { return NumberOfPunctualLoad() > _settings.loadLimit; }
    int DisplayPPCA(KIVMathDebugFactory* factory) const override { return _loads.DisplayPinpoints(factory); }
    int LocatePPCA(KIVIMathMarshPPCArray* array) const override { return _loads.LocatePinpoints(array); }
    KIVIMathMarshPPCArray* GetPPCA(int position) override { return _loads.GetPinpoints(position); }

    int SolveTI(int order, double tolerance) override;
    int SolveTI(KIVMathMarshExternFunction* kernel, double scale, double tolerance) override;
    int SolveTIAgain(unsigned char refactorise) override;

    unsigned char IsAKindOf(const char* className) const override;
    unsigned char IsDone() const override { return _done; }
    const KIVMathMarshFunction* GetResult() const override { return GetFunction(); }
    const KIVMathMarshSolvingFunction* GetFunction() const override;
    const KIVMathMarshFunction* GetPreFunc() const override { return _preFunction.Get(); }
    unsigned char IsActivatePreFunc() const override { return _settings.preFunctionActive; }
    double GetEnergy() const override;
    double GetRadiusMax() const override;
    double GetResidu() const override;
    double GetCondNumberMinorant() const override;
    unsigned char IsContainLSC() const override;
    int GetConfusedCenter(KIVListValKIVMathPoint& points) const override;
    double GetConfusion() const override;
    double GetMultiQuadC() const override;
    unsigned char IsUnderConstrained() const override;

    // Left to the subclasses: here each of these returns 33, or false.
    int Clone(KIVMathMarshSolver*& copy) const override;
    int KeepSolAndSecMember(int keep) override;
    int GetSolAndSecMember(double*& solution, double*& secondMember, int& size, int& polySize, int* capacity) override;
    int GetPolyPart(double*& coefficients, int& size) override;
    int GetPolyWeight(double*& weights, int& size, double parameter) const override;
    unsigned char IsStreamable() const override { return 0; }
    int Stream(KIVMathStream& stream) const override;

protected:
    static constexpr int kLoadsPerScaleMaxDim = 2900;

    struct Settings {
        KIVMathTransformation transformation;
        double kernelScale = 1;   ///< of the last solve, as is the merge distance
        double mergeDistance = 0; ///< the caller's tolerance, as recorded: without the floor that solves add
        double frozenScale = 0;   ///< in force when positive
        KIVMathPoint frozenCentre;
        std::optional<double> multiQuadC;
        int loadLimit = kLoadsPerScaleMaxDim;
        int minimumOrder = 0;
        int threadCount = 0;
        short codeLevel = 15;
        short kernelLevel = 2;
        bool preFunctionActive = false;
        bool keepSolution = false;
        bool internalUse = false;
        bool mute = false;
    };

    /// Copies the settings, the loads and the result, but neither the conditioner nor the basic solver.
    KIVMathMarshSolverPriv(const KIVMathMarshSolverPriv& other);
    /// Reads what StreamFunction wrote. A failure shows on the stream.
    explicit KIVMathMarshSolverPriv(KIVMathStream& stream);
    /// Writes the solver's function, with the settings that travel in its record as they are now.
    int StreamFunction(KIVMathStream& stream) const;
    bool IsFunctionStreamable() const;

    /// Puts a new conditioner for _function and _loads into _conditioner.
    virtual int BuildConditionner(double mergeDistance);
    /// Attaches _conditioner to _basicSolver, which it creates the first time.
    virtual int BuildBasicSolver();

    /// Hands the frozen scale, if any, to a new conditioner and puts that into _conditioner.
    void InstallConditioner(std::unique_ptr<KIVBasic2MarshCSTConditioner> conditioner);
    const KIVMathPlane* GetSymPlane() const { return _symPlane ? &*_symPlane : nullptr; }

    Settings _settings;
    KIVMathMarshLoads _loads;
    std::optional<KIVMathPlane> _symPlane;
    KIVRef<KIVMathProgressContext> _progress;
    KIVRef<KIVMathMarshFunctionImp> _function; ///< never null; without a kernel before the first solve
    std::unique_ptr<KIVBasic2MarshCSTConditioner> _conditioner;
    std::unique_ptr<KIVBasicMarshSolverImp> _basicSolver;

private:
    KIVRef<KIVMathMarshFunctionImp> NewFunction(KIVMathMarshExternFunction* kernel) const;
    KIVRef<KIVMathMarshFunctionImp> FunctionToStream() const;
    int Solve(const KIVRef<KIVMathMarshExternFunction>& kernel, bool reuseSystem);
    int SetUpSystem();
    int RunBasicSolver();
    void DropConditioner();

    KIVRef<const KIVSoftwareConfiguration> _configuration;
    KIVRef<KIVMathMarshMetric> _metric;
    KIVRef<KIVMathMarshFunction> _preFunction;
    std::optional<std::vector<KIVMathVector>> _savedTargets;
    bool _done = false;
};
