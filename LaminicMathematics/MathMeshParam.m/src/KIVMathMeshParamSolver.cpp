/*
 * Stores the lower triangle row by row in compressed form and hands it to a skyline solver, which
 * is factorised at the first solve and reused afterwards.
 */
#include "KIVMathMeshParamSolver.h"

#include "KIVMathReport.h"

#include <algorithm>

void KIVMathMeshParamSolver::AddRow(std::span<const int> columns) {
    for (const int column : columns) _columns.push_back(column + 1);
    // GetSize still excludes this row, so it is the row's own index. A third row with column 0
    // stores 1 and 3.
    _columns.push_back(GetSize() + 1);
    _values.resize(_columns.size());
    _rowStarts.push_back(GetNbCoefficients());
}

// The binary search needs increasing columns and does not check that the coefficient exists.
double& KIVMathMeshParamSolver::At(int row, int column) {
    const auto first = _columns.begin();
    return _values[std::lower_bound(first + _rowStarts[row], first + _rowStarts[row + 1], column + 1) - first];
}

int KIVMathMeshParamSolver::Factorize() {
    // Coefficients changed after the first solve are not factorised again.
    if (_skyline) return 0;
    auto skyline = std::make_unique<KIVNuvSkyLine>();
    if (const int code =
            skyline->Factorize(GetSize(), GetNbCoefficients(), _rowStarts.data(), _columns.data(), _values.data()))
        return KIV_REPORT(" Skyline solver factorization error ", code);
    _skyline = std::move(skyline);
    return 0;
}

int KIVMathMeshParamSolver::MultiSolve(std::span<double* const> rightHandSides) {
    const int count = static_cast<int>(rightHandSides.size());
    const int code = Factorize() != 0 ? kiv::kFailure : _skyline->MultiSolve(GetSize(), count, rightHandSides.data());
    return code == 0 ? 0 : KIV_REPORT(" Solver failed ", code);
}
