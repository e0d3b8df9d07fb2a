#pragma once

#include "CondPositiveChol.h"
#include "SparseLdlt.h"

class KIVMarshSparseMatrix;

/// The factorisation of a Marsh system that is sparse, or dense without polynomial terms.
///
/// The constructors factorise: ask IsDone. Small systems, and all at a kernel level below 2, go to KIVNuvSkyLine, the
/// others to KIVNuvSparse; the base takes those with polynomial terms or too few zeros.
class KIVCondSparsePositiveChol final : public CondPositiveChol {
public:
    KIVCondSparsePositiveChol(int dimension, KIVMarshSparseMatrix* matrix, short kernelLevel, bool mute = false);
    /// A single unknown is never factorised. The progress context is borrowed, as by the base.
    KIVCondSparsePositiveChol(int dimension, int polynomialCount, const KIVMathNxNFullSymMatrix* matrix,
                              short kernelLevel, double tolerance, double secondTolerance, bool mute = false,
                              KIVMathProgressContext* progress = nullptr);

    int Solve(const double* b, double* x, int count) const override;
    void Init() override;

    /// Null when the base holds the factorisation, or nothing does.
    const kiv::SparseLdlt* GetSparseSolver() const { return _solver.get(); }

private:
    int Factorize(int entries, const int* rowStarts, const int* columns, const double* values);
    int FactorizeNonZeros(const KIVMathNxNFullSymMatrix& matrix);
    /// The share of the lower triangle that so many entries take; traced unless mute.
    double TraceFill(std::int64_t entries) const;

    std::unique_ptr<kiv::SparseLdlt> _solver;
    short _kernelLevel;
    bool _mute;
};
