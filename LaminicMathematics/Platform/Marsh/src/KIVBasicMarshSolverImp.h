#pragma once

#include "CondPositiveChol.h"
#include "KIVBasic2MarshCSTConditioner.h"
#include "KIVMathProgressContext.h"

#include <array>
#include <memory>

/// Solves the system of a conditioner and leaves the solution in that conditioner's function. On its own it does so
/// by a dense factorisation; subclasses replace single steps, or SolveTI2 as a whole.
///
/// Operations that return an int give 0 on success. `first` selects the first system, 0 the second (see the
/// conditioner); each has n unknowns, the polynomial ones last.
class KIVBasicMarshSolverImp {
public:
    struct Options {
        bool keepSolution = false;     ///< keep the solution and the second member of each solve
        bool skipCorrection = false;   ///< no iterative refinement
        bool copySecondMember = false; ///< take the second member for the kernel unknowns instead of solving
        bool noRecovery = false;       ///< no regularised inverse after a failed factorisation
        bool sparseAllowed = true;
        bool mute = false;
    };

    /// The conditioner, which may be null, is borrowed.
    KIVBasicMarshSolverImp(KIVBasic2MarshCSTConditioner* conditioner, short order, short codeLevel, short kernelLevel);
    /// Copies the settings and the figures of the last solve, but neither conditioner, matrices nor kept vectors.
    KIVBasicMarshSolverImp(const KIVBasicMarshSolverImp& other);
    KIVBasicMarshSolverImp& operator=(const KIVBasicMarshSolverImp&) = delete;
    virtual ~KIVBasicMarshSolverImp();

    /// Starts afresh with another conditioner, or with none, and takes the order of its function.
    virtual void SetConditionner(KIVBasic2MarshCSTConditioner* conditioner);
    /// Moves on to a conditioner that has the same matrices, and keeps their factorisations.
    void ContinueWith(KIVBasic2MarshCSTConditioner* conditioner) { _conditioner = conditioner; }

    /// Solves the three components one by one, factorising first unless that is done.
    virtual int SolveTI2();
    /// Solves the coupled system of linear-scalar constraints. This class cannot: 33.
    virtual int SolveTI3();

    virtual int FillMatrix();
    /// Factorises the systems. `rank` becomes non-zero when the polynomial block is rank-deficient.
    virtual int BuildAlgoChol1(int& rank);
    virtual int AllocateMatrices();
    /// The 2n doubles, from new[], in which a solution is refined; null when it is not to be.
    virtual int AllocateSecondMember(double*& buffer);
    virtual int MultiplyMatrix(const double* x, double* y, short first);
    /// Learns from a second member x and its solution y. This class keeps no estimate.
    virtual int UpdateConditionEstimate(const double* x, const double* y, short first);

    Options& GetOptions() { return _options; }
    void SetProgressContext(KIVMathProgressContext* progress) { _progress = progress; }

    bool IsDone() const { return _done; }
    bool IsRadial() const { return !_conditioner || _conditioner->IsRadial(); }
    /// Asks the progress context whether to stop.
    bool IsInterrupted() const { return _progress && _progress->SetProgressValue(0); }
    void GetNbConstraints(int& pinpointRows, int& linearRows, int& scalarRows) const;
    bool IsUnderConstrained() const { return _underConstrained != 0; }
    double GetEnergy() const { return _energy; }
    double GetCondNumberMinorant() const { return _conditionEstimate; }
    /// The largest error left in a constraint's equation, and the largest value that one prescribes.
    double GetResidual() const { return _residual; }
    double GetLargestTarget() const { return _largestTarget; }

protected:
    /// Which polynomial terms a system has.
    enum class Parity { kAll, kOdd, kEven };

    struct Sizes {
        int pinpointRows = 0;
        int linearRows = 0;
        int scalarRows = 0;
        int termCount = 0;
        int sourceCount = 0;
        int coefficientCount = 0;

        int KernelRows() const { return pinpointRows + linearRows; }
    };

    struct System {
        std::unique_ptr<KIVMathNxNFullSymMatrix> matrix;
        std::unique_ptr<CondPositiveChol> factor;
    };

    static constexpr int kMaxFactorisedOrder = 6;

    static int SystemIndex(short first) { return first ? 0 : 1; }

    /// Forgets the figures of the last solve and asks the conditioner for its sizes.
    int StartSolve();
    /// Marks the solve done, and keeps its vectors if told to.
    void FinishSolve(std::vector<double> secondMember, std::vector<double> solution);
    void DropSystems();

    /// A factorisation of a dense saddle-point system, or null. A rank-deficient polynomial block sets `rank` and is
    /// no failure.
    std::unique_ptr<CondPositiveChol> NewCondPositiveChol1(int dimension, int polynomialCount,
                                                           const KIVMathNxNFullSymMatrix& matrix, double tolerance,
                                                           int& rank, Parity parity);
    /// Passes on a factorisation that is done; else notes why it is not and gives null.
    std::unique_ptr<CondPositiveChol> Accept(std::unique_ptr<CondPositiveChol> factor);
    /// Factorises the dense systems with NewCondPositiveChol1; true when all succeed.
    bool FactoriseDense(int& rank);
    /// The code of a missing factorisation: 110, 666 or 100.
    int FactorisationFailure() const;

    /// Solves one system by its factorisation or by the recovery matrix, refines, and adds to energy and residual.
    int SolveSystem(const double* secondMember, double* solution, int polynomialCount, short first);
    /// One step of iterative refinement.
    int CorrectSolve(const double* secondMember, double* solution, short first);
    double EvalEnergy(const double* secondMember, const double* solution, int polynomialCount) const;

    KIVBasic2MarshCSTConditioner* _conditioner;
    KIVRef<KIVMathProgressContext> _progress;
    Options _options;
    short _order;
    short _codeLevel;
    short _kernelLevel;

    Sizes _sizes;
    int _dimension = 0;
    std::array<System, 2> _systems;
    std::unique_ptr<KIVMathMxNMatrix> _recovery; ///< the inverse of the regularised first matrix
    int _solvesSinceFactorisation = 0;
    int _underConstrained = 0;

    bool _done = false;
    double _energy = 0;
    double _conditionEstimate = 0;
    double _residual = 0;
    std::vector<double> _keptSecondMember; ///< one coupled system, or those of x, y and z in a row
    std::vector<double> _keptSolution;
    double _keptResidual = 0;

private:
    int Factorise();
    int ApplyInverse(const double* secondMember, double* solution, short first) const;
    int MeasureResidual(const double* secondMember, const double* solution, int polynomialCount, short first);

    double _largestTarget = 0;
    bool _outOfMemory = false;
};
