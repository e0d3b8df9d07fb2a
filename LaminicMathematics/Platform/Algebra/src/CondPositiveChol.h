#pragma once

#include "KIVMathMatrixSolver.h"

#include <memory>

class KIVMathNxNFullSymMatrix;
class KIVMathProgressContext;

/// Cholesky solver of the saddle-point systems of kernel interpolation,
///
///     [ A   P ] [w]   [f]
///     [ P^T 0 ] [b] = [g]
///
/// with the polynomial unknowns b last (there may be none; their diagonal block is never read). A only has to be
/// positive definite on {P^T w = 0}, and may have a zero diagonal: it is equilibrated by powers of 2, projected onto
/// that space and factorised there. A pivot below 1e-14 max|A| means not done.
///
/// Either use the constructor that factorises, or construct with the size, call SetPolynomialTerms, then PrepareSolve.
/// The progress context is borrowed and must outlive the factorisation, which takes it from 0 to 1 (a matrix of a few
/// dozen rows reports nothing); a stop request leaves the solver not done.
class CondPositiveChol : public KIVMathMatrixSolver {
public:
    /// An empty solver for `dim` unknowns in all, none of them polynomial yet.
    explicit CondPositiveChol(int dim = 0, KIVMathProgressContext* progress = nullptr);

    /// Factorises `matrix`, of size kernelCount + polynomialCount, at once. The tolerances are those of PrepareSolve,
    /// but here a rank-deficient P is refused: IsUnderConstraint is set and the solver is not done.
    CondPositiveChol(int kernelCount, int polynomialCount, const KIVMathNxNFullSymMatrix& matrix, double tolerance,
                     double secondTolerance, KIVMathProgressContext* progress);

    ~CondPositiveChol() override;

    int Solve(const double* b, double* x, int count) const override;
    int IsUnderConstraint() const override { return _underConstraint; }

    /// The numerical rank of P, once it has been looked at.
    int GetPolynomialRank() const { return _polynomialRank; }

    /// Drops the factorisation and clears the flags. The sizes and the progress context stay.
    virtual void Init();

    /// Makes the last `count` unknowns polynomial. They form `blocks` polynomials of equal length, each with its
    /// constant term first: 3 for a system that couples x, y and z, 0 when no term is a constant.
    void SetPolynomialTerms(int count, int blocks = 1);

    /// Factorises `matrix`, of size GetDim(). Returns IsDone(): NON-zero on success.
    ///
    /// Singular values of P below `tolerance` times the largest count as zero; a tolerance under 1e-10, which would
    /// take rounding for data, is raised to that. A rank-deficient P sets IsUnderConstraint and still succeeds: Solve
    /// then picks the solution with the smallest non-constant polynomial coefficients, and meets P^T w = g in the
    /// least-squares sense. The projection needs no regularisation, so `secondTolerance` has no effect.
    int PrepareSolve(const KIVMathNxNFullSymMatrix& matrix, double tolerance, double secondTolerance);

    /// Plain Cholesky of a positive definite `matrix`, whose size becomes GetDim(), with no polynomial unknown.
    /// Pivots must exceed max(tolerance, 1e-14) max|A|. Returns IsDone(): NON-zero on success.
    int CholeskyFactor(const KIVMathNxNFullSymMatrix& matrix, double tolerance);

protected:
    int _polynomialCount = 0;

private:
    class Factor;
    struct Limits;

    void DropFactor();
    int Factorize(const KIVMathNxNFullSymMatrix& matrix, const Limits& limits);

    std::unique_ptr<Factor> _factor;
    KIVMathProgressContext* _progress;
    int _polynomialBlocks = 1;
    int _polynomialRank = 0;
    int _underConstraint = 0;
};
