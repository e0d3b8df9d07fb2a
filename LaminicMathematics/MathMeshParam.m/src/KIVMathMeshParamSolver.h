#pragma once

#include "KIVNuvSkyLine.h"

#include <memory>
#include <span>
#include <vector>

/// A sparse symmetric system of the reconstructions, solved directly.
///
/// Lay out the rows of its lower triangle in order, add the coefficients, then solve. Rows and columns count from 0.
/// The solves return 0, or a code after a report.
class KIVMathMeshParamSolver {
public:
    /// Appends a row, all zero, with these increasing columns below the diagonal, and the diagonal.
    void AddRow(std::span<const int> columns);
    int GetSize() const { return static_cast<int>(_rowStarts.size()) - 1; }
    int GetNbCoefficients() const { return static_cast<int>(_columns.size()); }

    /// A coefficient that AddRow has laid out.
    double& At(int row, int column);

    /// Each right-hand side is replaced by its solution.
    int Solve(double* rightHandSide) { return MultiSolve({&rightHandSide, 1}); }
    int MultiSolve(std::span<double* const> rightHandSides);

private:
    int Factorize();

    std::vector<int> _rowStarts{0};
    std::vector<int> _columns; // from 1, as the solver takes them
    std::vector<double> _values;
    std::unique_ptr<KIVNuvSkyLine> _skyline;
};
