#pragma once

#include "KIVMathMarshFunctionImp.h"
#include "KIVMathProgressContext.h"
#include "KIVMathSparseMxNMatrix.h"

/// Fills the rows of a preconditioner. Row i lists a subset of centres, and receives the weights of the local cardinal
/// function that is 1 at centre i and 0 at the others; the weight of centre i also goes to the diagonal.
class KIVFMMMultiSolve {
public:
    /// Everything is borrowed. The centres are in the function's frame, and the matrix has its pattern.
    KIVFMMMultiSolve(const KIVMathMarshFunctionImp& function, std::span<const KIVMathPoint> centres,
                     KIVMathSparseMxNMatrix& matrix, std::span<double> diagonal)
        : _function(function), _centres(centres), _matrix(matrix), _diagonal(diagonal) {}

    void SetProgressContext(KIVMathProgressContext* progress) { _progress = progress; }

    /// A local system that fails gives a row of the identity. Returns 101 when over 1 % do, and 110 once interrupted.
    int Run() { return RunRange(0, static_cast<int>(_centres.size())); }
    int RunRange(int from, int to);

private:
    int SolveLocal(int centre);

    const KIVMathMarshFunctionImp& _function;
    std::span<const KIVMathPoint> _centres;
    KIVMathSparseMxNMatrix& _matrix;
    std::span<double> _diagonal;
    KIVRef<KIVMathProgressContext> _progress;
    int _abortCode = 0;
};
