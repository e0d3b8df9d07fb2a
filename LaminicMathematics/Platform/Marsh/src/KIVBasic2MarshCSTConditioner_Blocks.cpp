/*
 * Computes the entries of the system in two stages: first one value per source, then one per
 * kernel row. CoupleSource reads the kernel between one source and a run of others,
 * FillMonomialRow does the like for a polynomial term, and CombineSources folds the values into
 * rows. Results go into the caller's matrices and nothing is kept in the conditioner. Prepare must
 * have succeeded first, which shows in _outcome.
 */
#include "KIVBasic2MarshCSTConditioner.h"
#include "MarshCodes.h"
#include "VectorKernels.h"

#include <algorithm>

// Moving source j by +h moves the difference by -h, so each derivative taken at j brings a factor
// -1, while those taken at i bring none.
double KIVBasic2MarshCSTConditioner::Coupling(int i, int j) const {
    const auto& orders = _equations.orders;
    return kiv::ParitySign(orders[j].Total()) *
           _function->SolEm(_equations.centres[i] - _equations.centres[j], orders[i] + orders[j]);
}

void KIVBasic2MarshCSTConditioner::SymSolEm(const KIVMathVector& d, const KIVMarshOrders& orders, double zSum,
                                            double& first, double& second, double zSign) const {
    const double direct = _function->SolEm(d, orders);
    // With the points at heights 3 and 1, d.z is 2 and zSum is 4. For two points on the plane both
    // are 0, so with zSign 1 the second result cancels.
    const double mirrored = zSign * _function->SolEm({d.x, d.y, zSum}, orders);
    first = direct + mirrored;
    second = direct - mirrored;
}

void KIVBasic2MarshCSTConditioner::SymCoupling(int i, int j, double& first, double& second) const {
    const auto& centres = _equations.centres;
    const auto& orders = _equations.orders;
    // The height of j enters zSum with a plus, so its z-derivatives must bring no sign there. This
    // parity cancels the z part of the total sign applied below: for a single z-derivative at j,
    // the direct term ends with -1 and the mirrored one with +1.
    SymSolEm(centres[i] - centres[j], orders[i] + orders[j], centres[i].z + centres[j].z, first, second,
             kiv::ParitySign(orders[j].z));
    first *= kiv::ParitySign(orders[j].Total());
    second *= kiv::ParitySign(orders[j].Total());
}

/// The couplings of one source with the first `count`.
void KIVBasic2MarshCSTConditioner::CoupleSource(int source, bool secondSystem, int count, double* couplings) const {
    if (!IsRadial()) {
        for (int j = 0; j < count; ++j) {
            double even = 0, odd = 0;
            SymCoupling(source, j, even, odd);
            couplings[j] = secondSystem ? odd : even;
        }
    } else if (_equations.orders[source].Total() > 0) {
        for (int j = 0; j < count; ++j) couplings[j] = Coupling(source, j);
    } else {
        const KIVMathPoint centre = _equations.centres[source];
        const KIVMathPoint* others = _equations.centres.data();
        // The kernel is evaluated from squared distances, for the whole run in one call. That
        // gives plain kernel values, so the entries of sources with derivatives have to be
        // overwritten afterwards.
        for (int j = 0; j < count; ++j) couplings[j] = centre.SquareDistanceTo(others[j]);
        _function->GetExternFunction()->EvaluateInPlace(couplings, count);
        for (const int j : _derivativeSources)
            if (j < count) couplings[j] = Coupling(source, j);
    }
}

/// Turns one value per source into one for each of the first `rowCount` kernel rows.
void KIVBasic2MarshCSTConditioner::CombineSources(const double* bySource, int rowCount, double* byRow) const {
    // A pinpoint row has one source, of the same index; a linear row has consecutive ones. With 3
    // pinpoints and a first linear row of two sources from index 3, byRow[3] = c0 x bySource[3] +
    // c1 x bySource[4].
    const int pinpoints = _equations.pinpointCount;
    std::copy_n(bySource, std::min(pinpoints, rowCount), byRow);
    for (int row = pinpoints; row < rowCount; ++row) {
        const KIVMarshEquations::VectorRow& linear = _equations.vectorRows[row - pinpoints];
        byRow[row] = kiv::Dot(linear.coefficients.data(), bySource + linear.firstSource, linear.Size());
    }
}

bool KIVBasic2MarshCSTConditioner::Fits(const Matrix& first, const Matrix* second, int row, int rowCount, int column,
                                        int columnCount) const {
    // A block either ends before column `row`, or is square and sits on the diagonal. With N = 5,
    // D at row 5 and column 0 passes, as 0 + 5 <= 5.
    const bool isBelowDiagonal = column + columnCount <= row || (row == column && rowCount == columnCount);
    return _outcome == 0 && IsRadial() == !second && (!second || second->GetSize() == first.GetSize()) && column >= 0 &&
           isBelowDiagonal && row + rowCount <= first.GetSize();
}

void KIVBasic2MarshCSTConditioner::FillKernelBlock(Matrix& matrix, bool secondSystem, int first) const {
    const int pinpoints = _equations.pinpointCount;
    std::vector<double> couplings, combined;
    for (int row = 0; row < NbElemSecondMember3(); ++row) {
        double* entries = matrix.GetRow(first + row) + first;
        if (row < pinpoints) {
            CoupleSource(row, secondSystem, row + 1, entries);
        } else {
            const KIVMarshEquations::VectorRow& linear = _equations.vectorRows[row - pinpoints];
            const int count = linear.firstSource + linear.Size();
            couplings.resize(count);
            // A linear row sums over sources on both sides: its own are gathered here, and
            // CombineSources then does the columns. Sources from `count` on are not needed for
            // entries up to the diagonal.
            combined.assign(count, 0.0);
            for (int k = 0; k < linear.Size(); ++k) {
                if (linear.coefficients[k] == 0) continue;
                CoupleSource(linear.firstSource + k, secondSystem, count, couplings.data());
                kiv::AddScaled(couplings.data(), linear.coefficients[k], combined.data(), count);
            }
            CombineSources(combined.data(), row + 1, entries);
        }
        // The rest of such a row is zero by symmetry, so without this 1 the matrix would be
        // singular.
        if (IsVoidRow(row, secondSystem)) entries[row] = 1;
    }
}

int KIVBasic2MarshCSTConditioner::FillMatrixA(Matrix& first, Matrix* second, int row, int column) const {
    const int rows = NbElemSecondMember3();
    // FillKernelBlock has one offset for rows and columns, so a block off the diagonal, which Fits
    // can accept, is refused here.
    if (row != column || !Fits(first, second, row, rows, column, rows)) return KIV_REPORT_NULL(kiv::kNullInput);
    FillKernelBlock(first, false, row);
    if (second) FillKernelBlock(*second, true, row);
    return 0;
}

int KIVBasic2MarshCSTConditioner::FillMatrixB(Matrix& first, Matrix* second, int row, int column) const {
    if (!IsRadial()) return KIV_REPORT("No linear-scalar constraint with a symmetry plane", kiv::kNotSupported);
    const int rows = NbElemSecondMember3();
    if (!Fits(first, second, row, static_cast<int>(_equations.scalarRows.size()), column, 3 * rows))
        return KIV_REPORT_NULL(kiv::kNullInput);

    std::vector<double> bySource(_equations.firstScalarSource), byRow(rows);
    for (const KIVMarshEquations::ScalarRow& scalar : _equations.scalarRows) {
        double* entries = first.GetRow(row++) + column;
        // The three components lie side by side and are summed into, hence the zeros. With N = 4
        // they start at column, column + 4 and column + 8.
        std::fill_n(entries, 3 * rows, 0.0);
        for (int k = 0; k < scalar.Size(); ++k) {
            if (scalar.coefficients[k] == KIVMathVector()) continue;
            CoupleSource(scalar.firstSource + k, false, _equations.firstScalarSource, bySource.data());
            CombineSources(bySource.data(), rows, byRow.data());
            for (int axis = 0; axis < 3; ++axis)
                kiv::AddScaled(byRow.data(), scalar.coefficients[k][axis], entries + axis * rows, rows);
        }
    }
    return 0;
}

void KIVBasic2MarshCSTConditioner::FillMonomialRow(const KIVMarshOrders& monomial, double* byRow) const {
    std::vector<double> bySource(_equations.firstScalarSource);
    for (int j = 0; j < _equations.firstScalarSource; ++j)
        bySource[j] = KIVMathMarshFunctionImp::Polm(_equations.centres[j], monomial, _equations.orders[j]);
    CombineSources(bySource.data(), NbElemSecondMember3(), byRow);
}

int KIVBasic2MarshCSTConditioner::FillMatrixD(Matrix& first, Matrix* second, int row, int column) const {
    const int rows = NbElemSecondMember3();
    if (!Fits(first, second, row, TermCount(), column, rows)) return KIV_REPORT_NULL(kiv::kNullInput);
    for (const KIVMarshOrders& monomial : _function->GetMonomials()) {
        // Under symmetry a term belongs to the system of its own parity, and has a zero row in the other.
        const bool inSecond = second && monomial.z % 2 != 0;
        FillMonomialRow(monomial, (inSecond ? *second : first).GetRow(row) + column);
        if (second) std::fill_n((inSecond ? first : *second).GetRow(row) + column, rows, 0.0);
        ++row;
    }
    return 0;
}

// D goes right under A. The M x M corner is not written, so the matrices must come in with zeros
// there.
int KIVBasic2MarshCSTConditioner::FillMatrix(Matrix& first, Matrix* second) const {
    if (const int code = FillMatrixA(first, second, 0, 0)) return code;
    return FillMatrixD(first, second, NbElemSecondMember3(), 0);
}

int KIVBasic2MarshCSTConditioner::FillPMatrix(KIVMathMxNMatrix& matrix) const {
    if (!IsRadial()) return KIV_REPORT("No single polynomial matrix with a symmetry plane", kiv::kNotSupported);
    if (_outcome != 0 || matrix.GetNbRows() != TermCount() || matrix.GetNbColumns() != NbElemSecondMember3())
        return KIV_REPORT_NULL(kiv::kNullInput);
    for (std::ptrdiff_t m = 0; m < TermCount(); ++m)
        FillMonomialRow(_function->GetMonomials()[m], matrix.GetCoefficients() + m * matrix.GetNbColumns());
    return 0;
}
