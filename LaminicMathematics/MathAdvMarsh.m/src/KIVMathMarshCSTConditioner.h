#pragma once

#include "KIVBasic2MarshCSTConditioner.h"

class KIVMarshSparseMatrix;

/// The conditioner of the direct solver. It adds sparse systems, and the coupled system of linear-scalar constraints,
/// whose rows are: N kernel rows for each of x, y and z, L scalar rows, then M polynomial rows for each of x, y and z.
///
/// All operations return 0 on success, and need FillPointsAndDer done.
class KIVMathMarshCSTConditioner final : public KIVBasic2MarshCSTConditioner {
public:
    using KIVBasic2MarshCSTConditioner::KIVBasic2MarshCSTConditioner;

    /// Pattern and values of the system of one component, for a compact kernel; 29 with linear-XYZ constraints.
    int FillSparseMatrix(KIVMarshSparseMatrix& first, KIVMarshSparseMatrix* second);

    int FillMatrix3(Matrix& matrix) const;
    /// Goes through a dense matrix, so it refuses more than 45000 unknowns.
    int FillSparseMatrix3(KIVMarshSparseMatrix& matrix) const;
    /// The blocks of the scalar rows against themselves, and of the polynomial rows against them.
    int FillMatrixL(Matrix& matrix, int row, int column) const;
    int FillMatrixPL(Matrix& matrix, int row, int column) const;

    /// Both arrays have one value per row of the coupled system.
    int BuildCoupledSecondMember(double* buffer) const;
    int FillCoupledSolution(const double* solution);

private:
    int CheckSparse(const KIVMarshSparseMatrix& matrix) const;
    int FillSparseProfile(KIVMarshSparseMatrix& matrix);
    int FillSparseValues(KIVMarshSparseMatrix& first, KIVMarshSparseMatrix* second) const;

    int ScalarRowCount() const { return static_cast<int>(_equations.scalarRows.size()); }
};
