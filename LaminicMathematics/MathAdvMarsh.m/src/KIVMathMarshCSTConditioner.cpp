/*
 * Assembles the linear systems of the direct solver and takes the coupled solution back. For one
 * component, the pattern comes from a search through neighbouring boxes, is frozen, and is then
 * filled with kernel values. For the coupled system, blocks are placed at offsets that follow the
 * row order kernel, scalar, polynomial; the second member and the solution are laid out in the
 * same order, so a change to one of them must be made in all.
 */
#include "KIVMathMarshCSTConditioner.h"

#include "KIVMarshSparseMatrix.h"
#include "MarshCodes.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kMaxSparseCoupledSize = 45000;

using ScalarRow = KIVMarshEquations::ScalarRow;

} // namespace

int KIVMathMarshCSTConditioner::FillSparseMatrix(KIVMarshSparseMatrix& first, KIVMarshSparseMatrix* second) {
    // A second matrix is required when the function is not radial and refused when it is.
    if (IsRadial() != !second) return KIV_REPORT_NULL(kiv::kNullInput);
    if (const int code = FillSparseProfile(first)) return code;
    if (second) {
        if (const int code = FillSparseProfile(*second)) return code;
        if (const int code = second->FreezeProfil()) return code;
    }
    if (const int code = first.FreezeProfil()) return code;
    return FillSparseValues(first, second);
}

int KIVMathMarshCSTConditioner::CheckSparse(const KIVMarshSparseMatrix& matrix) const {
    // Vector rows are refused before anything is built, and the matrix must have one row per
    // pinpoint equation.
    if (!_equations.vectorRows.empty()) return KIV_REPORT("LXYZ Not yet implemented!", kiv::kNotImplemented);
    return _function && matrix.GetDimension() == _equations.pinpointCount ? 0 : KIV_REPORT_NULL(kiv::kNullInput);
}

/// Under symmetry the centres lie on one side, where none is nearer to a mirror image than to its original.
int KIVMathMarshCSTConditioner::FillSparseProfile(KIVMarshSparseMatrix& matrix) {
    if (const int code = CheckSparse(matrix)) return code;
    const KIVMarshBoxList* boxes = _function->BuildListofBoxes();
    if (!boxes) return KIV_REPORT_NULL(kiv::kNullInput);
    const double support = _function->GetExternFunction()->GetSupport();
    const std::vector<KIVMathPoint>& centres = _equations.centres;

    int code = 0;
    // Leaves the loop on a failure instead of returning, so that CleanBoxes below still runs.
    // InitLine's status can be ignored, because StoreLine makes the same check on the same row.
    for (int i = 0; i < matrix.GetDimension() && code == 0; ++i) {
        matrix.InitLine(i);
        const KIVMarsh3DBox::Id id = boxes->GetId(centres[i]);
        for (int neighbour = 0; neighbour < KIVMarsh3DBox::kAdjacentCount; ++neighbour) {
            const KIVMarsh3DBox* box = SearchBox(KIVMarsh3DBox::GetAdjacentId(id, neighbour));
            if (!box) continue;
            for (const int j : boxes->GetCentres(*box)) {
                // Only the lower triangle is wanted. Stopping here relies on the centres of a box
                // coming in ascending order; otherwise a smaller index further on would be lost.
                if (j > i) break;
                // Compares squares, which avoids a root. The bound is strict: with support 2, a
                // squared distance of 4 gives no entry.
                if (centres[j].SquareDistanceTo(centres[i]) < support * support) matrix.SetActiveColumn(j);
            }
        }
        code = matrix.StoreLine(i);
    }
    _function->CleanBoxes();
    return code;
}

int KIVMathMarshCSTConditioner::FillSparseValues(KIVMarshSparseMatrix& first, KIVMarshSparseMatrix* second) const {
    if (const int code = CheckSparse(first)) return code;
    double* values = first.GetValues();
    double* secondValues = second ? second->GetValues() : nullptr;
    if (!values || (second && !secondValues)) return KIV_REPORT_NULL(kiv::kNullInput);

    for (int i = 0; i < first.GetDimension(); ++i) {
        int j = first.BeginLine(i);
        // FreezeProfil tolerates an empty row, so this is where it stops the filling. Going on
        // would also put the diagonal index below into the previous row.
        if (j < 0) return KIV_REPORT("Ligne vide dans la Matrice !", kiv::kNotImplemented);
        int position = first.GetLineStart(i);
        for (; j >= 0; j = first.NextColumn(), ++position) {
            // One position serves both value arrays, so both matrices must have the same pattern,
            // which FillSparseProfile gives them from the same centres.
            if (second)
                SymCoupling(i, j, values[position], secondValues[position]);
            else
                values[position] = Coupling(i, j);
        }
        // The loop leaves position one past the row, whose columns ascend and end at the diagonal.
        // With a row start of 6 and 3 entries, the diagonal is at 8.
        const int diagonal = position - 1;
        // A void row gets 1 on its diagonal. Each matrix has its own test, as a row can be void in
        // one and not in the other.
        if (IsVoidRow(i, false)) values[diagonal] = 1;
        if (second && IsVoidRow(i, true)) secondValues[diagonal] = 1;
    }
    return 0;
}

int KIVMathMarshCSTConditioner::FillMatrix3(Matrix& matrix) const {
    const int kernelRows = NbElemSecondMember3();
    // With 10 kernel rows, 2 scalar rows and 4 terms, the scalar rows start at 30, the polynomial
    // rows at 32, 36 and 40, and the size is 44. No call fills the blocks between two different
    // axes or between polynomial rows, so the matrix must arrive with zeros there.
    const int firstScalar = 3 * kernelRows;
    const int firstTerm = firstScalar + ScalarRowCount();
    for (int axis = 0; axis < 3; ++axis)
        if (const int code = FillMatrixA(matrix, nullptr, axis * kernelRows, axis * kernelRows)) return code;
    if (const int code = FillMatrixB(matrix, nullptr, firstScalar, 0)) return code;
    if (const int code = FillMatrixL(matrix, firstScalar, firstScalar)) return code;
    for (int axis = 0; axis < 3; ++axis)
        if (const int code = FillMatrixD(matrix, nullptr, firstTerm + axis * TermCount(), axis * kernelRows))
            return code;
    return FillMatrixPL(matrix, firstTerm, firstScalar);
}

// The handler covers the dense matrix as well as what FillFrom allocates. At the limit of 45000
// rows, one triangle has 1,012,522,500 entries.
int KIVMathMarshCSTConditioner::FillSparseMatrix3(KIVMarshSparseMatrix& matrix) const try {
    if (matrix.GetDimension() > kMaxSparseCoupledSize) return KIV_REPORT_NULL(kiv::kNullInput);
    Matrix dense(matrix.GetDimension(), 0.0);
    if (const int code = FillMatrix3(dense)) return code;
    return matrix.FillFrom(dense);
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVMathMarshCSTConditioner::FillMatrixL(Matrix& matrix, int row, int column) const {
    const std::vector<ScalarRow>& scalars = _equations.scalarRows;
    if (!_function || std::max(row, column) + ScalarRowCount() > matrix.GetSize())
        return KIV_REPORT_NULL(kiv::kNullInput);

    // Equation u read of each scalar source: one kernel evaluation per source, however many equations share it.
    const int firstSource = _equations.firstScalarSource;
    std::vector<KIVMathVector> bySource;
    for (int u = 0; u < ScalarRowCount(); ++u) {
        const ScalarRow& equation = scalars[u];
        // One slot for each source from the first scalar one to the last of equation u. With a
        // first scalar source of 5, an equation of 3 sources from 8 on needs 6 slots, for 5 to 10.
        // Equations t <= u must lie within that range, so the rows have to be in source order.
        bySource.assign(equation.firstSource + equation.Size() - firstSource, {});
        for (int p = 0; p < equation.Size(); ++p) {
            if (equation.coefficients[p] == KIVMathVector()) continue;
            for (int q = 0; q < std::ssize(bySource); ++q)
                bySource[q] += Coupling(equation.firstSource + p, firstSource + q) * equation.coefficients[p];
        }
        // Only the lower triangle is set, as the block is symmetric.
        for (int t = 0; t <= u; ++t) {
            double entry = 0;
            for (int q = 0; q < scalars[t].Size(); ++q)
                entry += bySource[scalars[t].firstSource + q - firstSource].Dot(scalars[t].coefficients[q]);
            matrix.SetCoef(row + u, column + t, entry);
        }
    }
    return 0;
}

int KIVMathMarshCSTConditioner::FillMatrixPL(Matrix& matrix, int row, int column) const {
    if (!_function || row + 3 * TermCount() > matrix.GetSize() || column + ScalarRowCount() > matrix.GetSize())
        return KIV_REPORT_NULL(kiv::kNullInput);
    for (int m = 0; m < TermCount(); ++m)
        for (int t = 0; t < ScalarRowCount(); ++t) {
            const ScalarRow& equation = _equations.scalarRows[t];
            KIVMathVector sum;
            for (int p = 0, source = equation.firstSource; p < equation.Size(); ++p, ++source)
                sum += equation.coefficients[p] * KIVMathMarshFunctionImp::Polm(_equations.centres[source],
                                                                                _function->GetMonomials()[m],
                                                                                _equations.orders[source]);
            // One vector sum serves three rows, one per axis: with row 32, 4 terms and m = 1,
            // these are 33, 37 and 41.
            for (int axis = 0; axis < 3; ++axis) matrix.SetCoef(row + axis * TermCount() + m, column + t, sum[axis]);
        }
    return 0;
}

// The buffer takes three runs of kernel rows, then one value per scalar row, then zeros for the
// polynomial rows, whose conditions have no right-hand side.
int KIVMathMarshCSTConditioner::BuildCoupledSecondMember(double* buffer) const {
    if (!_function || !buffer) return KIV_REPORT_NULL(kiv::kNullInput);
    const int kernelRows = NbElemSecondMember3();
    if (BuildSecondMember3(buffer, buffer + kernelRows, buffer + 2 * kernelRows) != kernelRows)
        return KIV_REPORT("Incohereance des Tailles !!", kiv::kNullInput);

    double* next = buffer + 3 * kernelRows;
    for (const ScalarRow& equation : _equations.scalarRows)
        *next++ = KIVMarshEquations::Combine(equation, _equations.targets);
    std::fill_n(next, 3 * TermCount(), 0.0);
    return 0;
}

int KIVMathMarshCSTConditioner::FillCoupledSolution(const double* solution) {
    if (!_function || !solution) return KIV_REPORT_NULL(kiv::kNullInput);
    std::ptrdiff_t firstSource = 0;
    for (int component = 1; component <= 3; ++component, solution += NbElemSecondMember3())
        firstSource = FillSolution3(component, solution);

    double* weights = Coefficients();
    // Weights are stored as x, y, z per centre. Those of the scalar sources are cleared first
    // because the loop below adds to them.
    std::fill(weights + 3 * firstSource, weights + 3 * _equations.centres.size(), 0.0);
    for (const ScalarRow& equation : _equations.scalarRows) {
        // Each scalar row has one unknown, spread over its sources: a multiplier of 2 with the
        // coefficient (1, 0, 3) adds 2, 0 and 6. The pointer must pass all scalar rows before the
        // polynomial part is read.
        const double multiplier = *solution++;
        for (int p = 0; p < equation.Size(); ++p)
            for (int axis = 0; axis < 3; ++axis)
                weights[3 * (equation.firstSource + p) + axis] += multiplier * equation.coefficients[p][axis];
    }

    for (int component = 1; component <= 3; ++component, solution += TermCount())
        FillPolynomialPart(component, solution);
    return 0;
}
