#pragma once

#include "KIVBasicMarshSolverImp.h"
#include "KIVFMMIterativeSolver.h"

/// The basic solver that hands the x component of a pinpoint system to the matrix-free conjugate gradient, once.
class KIVFMMMarshSolverImp final : public KIVBasicMarshSolverImp {
public:
    KIVFMMMarshSolverImp(KIVBasic2MarshCSTConditioner* conditioner, short order, double tolerance, short codeLevel,
                         short kernelLevel, int threads)
        : KIVBasicMarshSolverImp(conditioner, order, codeLevel, kernelLevel), _tolerance(tolerance),
          _threadCount(threads) {}
    ~KIVFMMMarshSolverImp() override;

    int SolveTI2() override;

    // There is no matrix: each of these returns 33.
    int SolveTI3() override;
    int FillMatrix() override;
    int BuildAlgoChol1(int& rank) override;
    int AllocateMatrices() override;
    int AllocateSecondMember(double*& buffer) override;
    int MultiplyMatrix(const double* x, double* y, short first) override;
    int UpdateConditionEstimate(const double* x, const double* y, short first) override;

private:
    int PassPolynomialMatrix(int centreCount);
    int PassSecondMember(int rowCount);

    KIVMathMxNMatrix _polynomialMatrix; // the iterative solver borrows it
    std::unique_ptr<KIVFMMIterativeSolver> _iterativeSolver;
    double _tolerance;
    int _threadCount;
};
