#pragma once

class KIVMathMxNMatrix;
class KIVMathProgressContext;

/// Solves one component of a Marsh system by iteration. Call the setters, Solve, then the getters. Operations that
/// return an int give 0 on success.
class KIVFMMIterativeSolver {
public:
    explicit KIVFMMIterativeSolver(int dimension) : _dimension(dimension) {}
    KIVFMMIterativeSolver(const KIVFMMIterativeSolver&) = delete;
    KIVFMMIterativeSolver& operator=(const KIVFMMIterativeSolver&) = delete;
    virtual ~KIVFMMIterativeSolver() = default;

    /// Copies one value per centre.
    virtual int SetSecondMember(const double* values, int count) = 0;
    /// Row i holds the polynomial terms at centre i. The matrix is borrowed.
    virtual int SetPolynomialMatrix(const KIVMathMxNMatrix* matrix) = 0;
    /// Takes a reference; null is allowed.
    virtual void SetProgressContext(KIVMathProgressContext* progress) = 0;

    /// Starts from 0. Returns 100 without convergence and 110 when interrupted.
    virtual int Solve() = 0;
    /// One attempt, which continues from x. The second member is the one held; b only has to be non-null.
    virtual int SolveConjugateGradient(const double* b, double* x, int maxIterations) = 0;
    /// Sizes the vectors anew, and zeroes them.
    virtual int Init() = 0;

    /// The mean of solution x second member; -33.333 until an attempt succeeds.
    virtual double GetNormalisedDotProduct() const = 0;
    /// The largest error left in one equation.
    virtual double GetLargestResidual() const = 0;

protected:
    int _dimension;
};
