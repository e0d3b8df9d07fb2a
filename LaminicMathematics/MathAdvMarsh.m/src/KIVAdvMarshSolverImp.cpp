/*
 * Solves Marsh systems with sparse or dense matrices, and adds a solve in which the three axes
 * share one matrix. AllocateMatrices makes the choice by leaving _sparse[0] set or empty, and
 * filling, factorising and multiplying follow it. SolveTI3 sizes the coupled system, factorises it
 * or regularises and inverts it, and hands the vectors to FinishSolve. GetSolAndSecMember empties
 * the kept vectors, so GetPolyPart has to be called before it.
 */
#include "KIVAdvMarshSolverImp.h"

#include "KIVCondSparsePositiveChol.h"
#include "KIVMathStream.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"
#include "MarshKernels.h"
#include "MarshRecords.h"
#include "VectorKernels.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The code levels from which each behaviour applies.
constexpr short kSparseLevel = 9; // also the condition estimate
constexpr short kSparseCorrectionLevel = 11;
constexpr short kUnfactorisedEstimateLevel = 14;
constexpr short kDiagonalSwitchLevel = 15;

constexpr double kDenseTolerance = 1e-15;
constexpr double kCoupledTolerance = 1e-12;

/// What the recovery puts on the diagonal for a polynomial term: the higher its degree, the more it is held back.
double Regularisation(int degree, bool rankDeficient) {
    if (degree == 0) return 1e-20;
    if (degree == 1) return 1e-8;
    // Rank deficiency matters only from degree two on: such a term gets 0.01 normally and 1.0 when
    // the system is under-constrained.
    return rankDeficient ? 1.0 : 0.01;
}

/// Replaces an array from new[] that the caller owns.
void Reallocate(double*& array, int size) {
    // The pointer is null before new[] runs, so if that throws, the caller holds null and not a
    // freed address.
    delete[] std::exchange(array, nullptr);
    if (size > 0) array = new double[size];
}

} // namespace

// Sparse storage needs a high enough code level, the option, no polynomial terms and a conditioner
// that can fill it; otherwise the basic solver allocates. _dimension must be set before the call,
// since the sparse matrices are built with it.
int KIVAdvMarshSolverImp::AllocateMatrices() try {
    if (!_conditioner) return KIV_REPORT_NULL(kiv::kNullInput);
    DropSystems();
    _sparse = {};
    if (_codeLevel < kSparseLevel || !_options.sparseAllowed || _sizes.termCount > 0 ||
        !_conditioner->IsAbleToFillSparseMatrix())
        return KIVBasicMarshSolverImp::AllocateMatrices();

    for (int i = 0; i < (IsRadial() ? 1 : 2); ++i) {
        _sparse[i] = std::make_unique<KIVMarshSparseMatrix>(_dimension);
        _sparse[i]->SetMute(_options.mute);
    }
    _sparse[0]->SetDiagonalSwitch(_codeLevel >= kDiagonalSwitchLevel);
    return 0;
} catch (const std::bad_alloc&) {
    // When the second matrix cannot be allocated, the first goes too, so _sparse is not left half
    // filled.
    _sparse = {};
    return KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVAdvMarshSolverImp::FillMatrix() {
    if (!Conditioner()) return KIV_REPORT_NULL(kiv::kNullInput);
    if (_sparse[0]) return Conditioner()->FillSparseMatrix(*_sparse[0], _sparse[1].get());
    return KIVBasicMarshSolverImp::FillMatrix();
}

// There are three routes to a factor: sparse matrices, dense ones without polynomial terms, and
// the rest through FactoriseDense, the only route that is given rank.
int KIVAdvMarshSolverImp::BuildAlgoChol1(int& rank) {
    if (!_sparse[0] && !_systems[0].matrix) return KIV_REPORT_NULL(kiv::kNullInput);
    const bool withoutPolynomial = _sparse[0] || (_options.sparseAllowed && _sizes.termCount == 0);
    if (withoutPolynomial) {
        for (int i = 0; i < 2 && (_sparse[i] || _systems[i].matrix); ++i) {
            _systems[i].factor = _sparse[i] ? NewCondPositiveChol2(_dimension, *_sparse[i])
                                            : NewCondPositiveChol3(_dimension, *_systems[i].matrix, kDenseTolerance);
            // A missing second factor ends the method here; a missing first one goes on to the
            // trace and failure code at the end.
            if (i == 1 && !_systems[i].factor)
                return IsInterrupted() ? kiv::kInterrupted : KIV_REPORT_NULL(kiv::kNullInput);
        }
    } else if (!FactoriseDense(rank) && _systems[0].factor) {
        // The first factor exists although FactoriseDense failed, so the test below, which looks
        // at that factor alone, would report success.
        return KIV_REPORT_NULL(FactorisationFailure());
    }
    if (_systems[0].factor) return 0;
    KIVZMDOutput::GetOut() << "KIVAdvMarshSolverImp::BuildAlgoChol1() : Echec d'algo Cholesky" << '\n';
    return FactorisationFailure();
}

std::unique_ptr<CondPositiveChol> KIVAdvMarshSolverImp::NewCondPositiveChol2(int dimension,
                                                                             KIVMarshSparseMatrix& matrix) {
    auto factor = Accept(std::make_unique<KIVCondSparsePositiveChol>(dimension, &matrix, _kernelLevel, _options.mute));
    if (!factor)
        KIVZMDOutput::GetOut() << "KIVAdvMarshSolverImp::NewCondPositiveChol2 : CondPositiveChol (CPC2) failed  "
                               << '\n';
    return factor;
}

std::unique_ptr<CondPositiveChol>
KIVAdvMarshSolverImp::NewCondPositiveChol3(int dimension, const KIVMathNxNFullSymMatrix& matrix, double tolerance) {
    constexpr double kSecondTolerance = 0.01;
    auto factor = Accept(std::make_unique<KIVCondSparsePositiveChol>(dimension, 0, &matrix, _kernelLevel, tolerance,
                                                                     kSecondTolerance, _options.mute, _progress.Get()));
    if (!factor)
        KIVZMDOutput::GetOut() << "KIVAdvMarshSolverImp::NewCondPositiveChol3 : CondSparsePositiveChol (CPC2) failed  "
                               << '\n';
    return factor;
}

// Returns 0 with a null buffer when none is wanted, as for a sparse system below level 11, so
// callers must test the pointer as well as the code. The incoming pointer is overwritten, not
// freed.
int KIVAdvMarshSolverImp::AllocateSecondMember(double*& buffer) {
    buffer = nullptr;
    const bool wanted = _systems[0].matrix || (_sparse[0] && _codeLevel >= kSparseCorrectionLevel);
    return wanted ? KIVBasicMarshSolverImp::AllocateSecondMember(buffer) : 0;
}

int KIVAdvMarshSolverImp::MultiplyMatrix(const double* x, double* y, short first) {
    const KIVMarshSparseMatrix* sparse = _sparse[SystemIndex(first)].get();
    return sparse ? sparse->Multiply(x, y) : KIVBasicMarshSolverImp::MultiplyMatrix(x, y, first);
}

int KIVAdvMarshSolverImp::UpdateConditionEstimate(const double* x, const double* y, short first) {
    // Keeps the largest estimate so far. std::max returns its first argument when the second is
    // NaN, so this argument order stops an undefined estimate from replacing a good one.
    if (_codeLevel >= kSparseLevel) _conditionEstimate = std::max(_conditionEstimate, EstimateCondition(x, y, first));
    return 0;
}

/// |y| / |x| bounds the norm of the inverse from below, and the Frobenius norm over sqrt(size) that of the matrix.
double KIVAdvMarshSolverImp::EstimateCondition(const double* x, const double* y, short first) const {
    constexpr double kMinSecondMember = 0.0001;
    const System& system = _systems[SystemIndex(first)];
    const KIVMarshSparseMatrix* sparse = _sparse[SystemIndex(first)].get();
    // Without a factor, the size comes from the first dense matrix, but only from level 14 on;
    // below that, size and estimate are both 0.
    const bool sizedByMatrix = !system.factor && _codeLevel >= kUnfactorisedEstimateLevel;
    if (!x || !y || (sizedByMatrix && !_systems[0].matrix)) {
        KIV_WARN_NULL();
        return 0;
    }
    const int size = system.factor ? system.factor->GetDim() : sizedByMatrix ? _systems[0].matrix->GetSize() : 0;
    if (size < 1) return 0;
    // With size 4, |x| = 2, |y| = 6 and norm 8, the result is 6 / 2 * 8 / 2 = 12. The floor on |x|
    // avoids a division by zero.
    const double norm = system.matrix ? system.matrix->Norm() : sparse ? sparse->GetNorm() : 1.0;
    return std::sqrt(kiv::Dot(y, y, size)) / std::max(std::sqrt(kiv::Dot(x, x, size)), kMinSecondMember) * norm /
           std::sqrt(size);
}

int KIVAdvMarshSolverImp::SolveTI3() {
    if (const int code = StartSolve()) return code;
    if (!Conditioner()) return KIV_REPORT_NULL(kiv::kNullInput);
    if (!_conditioner->IsLSCType()) return KIV_REPORT("bad call To SolveTI3", kiv::kWrongState);
    // With 10 kernel rows, 4 polynomial terms and 5 scalar rows, the coupled system has 3 * 14 + 5
    // = 47 rows. The matrices and vectors below are sized by this value, so it has to come first.
    _dimension = 3 * (_sizes.KernelRows() + _sizes.termCount) + _sizes.scalarRows;
    if (!IsRadial()) return KIV_REPORT("SolveTI3 no Radial Cases not treated!!", kiv::kNotSupported);

    if (const int code = _conditioner->FillPointsAndDer()) return code;
    // A factor or recovery inverse that is still held is used again, so a further solve needs only
    // a new second member.
    if (!_systems[0].factor && !_recovery)
        if (const int code = FactoriseCoupled()) return code;
    if (IsInterrupted()) return kiv::kInterrupted;

    std::vector<double> secondMember(_dimension), solution(_dimension);
    if (const int code = _conditioner->InitSolution(_sizes.coefficientCount)) return code;
    if (const int code = Conditioner()->BuildCoupledSecondMember(secondMember.data())) return code;
    if (const int code = SolveSystem(secondMember.data(), solution.data(), 3 * _sizes.termCount, 1)) return code;
    if (const int code = Conditioner()->FillCoupledSolution(solution.data())) return code;
    FinishSolve(std::move(secondMember), std::move(solution));
    return 0;
}

int KIVAdvMarshSolverImp::FactoriseCoupled() {
    if (IsInterrupted()) return kiv::kInterrupted;
    if (const int code = AllocateMatrices()) return code;
    System& system = _systems[0];
    // Recover reads this to choose its regularisation, so a value from an earlier system must not
    // survive.
    _underConstrained = 0;
    if (_sparse[0]) {
        if (const int code = Conditioner()->FillSparseMatrix3(*_sparse[0])) return code;
        system.factor = NewCondPositiveChol2(_dimension, *_sparse[0]);
    } else {
        if (const int code = Conditioner()->FillMatrix3(*system.matrix)) return code;
        // One order less than SolveTI2 factorises: the highest goes to the recovery.
        if (_order < kMaxFactorisedOrder)
            system.factor = NewCondPositiveChol1(_dimension, 3 * _sizes.termCount, *system.matrix, kCoupledTolerance,
                                                 _underConstrained, Parity::kAll);
    }
    // A system of too high an order also arrives here without a factor. Only kSolverFailure leads
    // to Recover; another code is returned unchanged.
    if (system.factor) return 0;
    KIVZMDOutput::GetOut() << "SolveTI3 : Echec d'algo Chol" << '\n';
    return FactorisationFailure() == kiv::kSolverFailure ? Recover() : FactorisationFailure();
}

int KIVAdvMarshSolverImp::Recover() try {
    KIVMathNxNFullSymMatrix* matrix = _systems[0].matrix.get();
    // The recovery edits the diagonal of the dense matrix, so a sparse system is refused just as
    // when noRecovery is set.
    if (!matrix || _options.noRecovery)
        return KIVMathErrorMessg("Rattrapage non implemente", kiv::kNotSupported, "", -1);
    // The polynomial rows come last, one axis after another. With 10 kernel rows, 5 scalar rows
    // and 4 monomials, the loop sets the diagonal of rows 35 to 46.
    int row = 3 * _sizes.KernelRows() + _sizes.scalarRows;
    for (int axis = 0; axis < 3; ++axis)
        for (const KIVMarshOrders& monomial : _conditioner->GetFunction()->GetMonomials()) {
            matrix->SetCoef(row, row, Regularisation(monomial.Total(), _underConstrained != 0));
            ++row;
        }
    auto inverse = std::make_unique<KIVMathMxNMatrix>();
    if (matrix->Inverse(*inverse) != 0) return KIV_REPORT("The coupled Marsh system is singular", kiv::kSolverFailure);
    // Stored only after the inversion has succeeded, because SolveTI3 takes a set _recovery as a
    // replacement for the factor.
    _recovery = std::move(inverse);
    return 0;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVAdvMarshSolverImp::GetPolyPart(double*& coefficients, int& size) const try {
    const int terms = _sizes.termCount;
    size = 3 * terms;
    // The caller's array is freed before the check, so a failure returns null coefficients, though
    // size is already set.
    Reallocate(coefficients, 0);
    if (_keptSolution.empty() || !_conditioner) return KIV_REPORT_NULL(kiv::kNullInput);
    Reallocate(coefficients, size);
    if (_conditioner->IsLSCType()) {
        std::copy(_keptSolution.end() - size, _keptSolution.end(), coefficients);
        return 0;
    }
    // Each axis has its own block of _dimension values with the terms last, and the output
    // interleaves the axes. With _dimension 14 and 4 terms, axis 1 and m = 2 read index 2 * 14 - 4
    // + 2 = 26 and write coefficient 7.
    for (int m = 0; m < terms; ++m)
        for (int axis = 0; axis < 3; ++axis)
            coefficients[3 * m + axis] = _keptSolution[(axis + 1) * _dimension - terms + m];
    return 0;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVAdvMarshSolverImp::GetSolAndSecMember(double*& solution, double*& secondMember, int& size, int& polySize,
                                             int* capacity) try {
    if (!_conditioner || _keptSolution.empty()) return KIV_REPORT_NULL(kiv::kNullInput);
    const int systemCount = _conditioner->IsLSCType() ? 1 : 3;
    // polySize counts the terms of one system. Uncoupled, with _dimension 14 and 4 terms, it is 4,
    // with 10 rows and a size of 30; coupled, with _dimension 47, it is 12, with 35 rows and a
    // size of 35.
    polySize = 3 * _sizes.termCount / systemCount;
    const int rows = _dimension - polySize;
    size = systemCount * rows;
    // The caller's arrays are reused only when the capacity equals the new size exactly; even a
    // larger one is replaced.
    if (!capacity || *capacity != size) {
        Reallocate(solution, size);
        Reallocate(secondMember, size);
        if (capacity) *capacity = size;
    }
    if (!solution || !secondMember) return KIV_REPORT_NULL(kiv::kNullInput);

    for (int system = 0; system < systemCount; ++system) {
        std::copy_n(&_keptSolution[system * _dimension], rows, solution + system * rows);
        std::copy_n(&_keptSecondMember[system * _dimension], rows, secondMember + system * rows);
    }
    _residual = _keptResidual;
    // The vectors can be fetched once: until another solve keeps a solution, a further call
    // returns kNullInput.
    _keptSolution.clear();
    _keptSecondMember.clear();
    return 0;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

// Read takes the fields back in this same order, so the two must change together. It uses the
// written KernelRows() only to check the other counts.
void KIVAdvMarshSolverImp::Stream(KIVMathStream& stream) const {
    stream.WriteShort(_kernelLevel);
    stream.WriteDouble(_residual);
    for (const int value :
         {_sizes.pinpointRows, _sizes.linearRows, _sizes.scalarRows, _sizes.sourceCount, _sizes.termCount,
          _sizes.coefficientCount, _sizes.KernelRows(), _dimension, _solvesSinceFactorisation, _underConstrained})
        stream.WriteLong(value);
    stream.WriteShort(_order);
    stream.WriteShort(_codeLevel);
    for (const bool flag : {_options.copySecondMember, _options.keepSolution, _options.sparseAllowed})
        stream.WriteBoolean(flag);
}

void KIVAdvMarshSolverImp::Read(KIVMathStream& stream) {
    constexpr int kMaxCount = 1 << 28; // sums of a few counts must not overflow
    stream.ReadShort(_kernelLevel);
    stream.ReadDouble(_residual);
    int kernelRows = 0;
    for (int* value :
         {&_sizes.pinpointRows, &_sizes.linearRows, &_sizes.scalarRows, &_sizes.sourceCount, &_sizes.termCount,
          &_sizes.coefficientCount, &kernelRows, &_dimension, &_solvesSinceFactorisation, &_underConstrained}) {
        stream.ReadLong(*value);
        // A count out of range becomes 0 and marks the stream as failed, but the loop goes on, so
        // no negative or huge count stays in the object.
        if (*value >= 0 && *value <= kMaxCount) continue;
        *value = 0;
        stream.SetFailed();
    }
    stream.ReadShort(_order);
    stream.ReadShort(_codeLevel);
    for (bool* flag : {&_options.copySecondMember, &_options.keepSolution, &_options.sparseAllowed})
        *flag = kiv::ReadFlag(stream);
    // The counts of a solve are taken together: all of them, or none when it failed at the start.
    if (kernelRows != _sizes.KernelRows() || _sizes.coefficientCount != _sizes.sourceCount + _sizes.termCount ||
        _order < 0 || _order > kiv::kMaxMarshOrder)
        stream.SetFailed();
}
