#pragma once

/// A factorised square system that solves right-hand sides.
///
/// A solver copies what it needs of its matrix, and neither throws nor traces: ask IsDone after the factorisation.
class KIVMathMatrixSolver {
public:
    KIVMathMatrixSolver(const KIVMathMatrixSolver&) = delete;
    KIVMathMatrixSolver& operator=(const KIVMathMatrixSolver&) = delete;
    virtual ~KIVMathMatrixSolver() = default;

    /// x = A^-1 b for `count` right-hand sides of GetDim() values, stored one after another; x may be b.
    /// Returns 0 on success; 1 when not done, for a null array or a count below 1, or when x is not finite;
    /// kOutOfMemory when memory runs out, when x may be only partly written.
    virtual int Solve(const double* b, double* x, int count) const = 0;

    static constexpr int kOutOfMemory = 2;

    /// Non-zero once the matrix is factorised.
    virtual int IsDone() const { return _done; }

    /// The number of unknowns, polynomial ones included.
    virtual int GetDim() const { return _dim; }

    /// Non-zero when the constraints were found not to determine every polynomial unknown.
    virtual int IsUnderConstraint() const { return 0; }

    /// True when the factorisation is not done because memory ran out.
    bool IsOutOfMemory() const { return _outOfMemory; }

protected:
    explicit KIVMathMatrixSolver(int dim) : _dim(dim) {}

    int _dim;
    int _done = 0;
    bool _outOfMemory = false;
};
