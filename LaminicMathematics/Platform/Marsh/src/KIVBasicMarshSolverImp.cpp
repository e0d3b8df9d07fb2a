/*
 * Solves a conditioner's system for x, y and z in turn and hands the unknowns back as coefficients
 * of its function. SolveTI2 drives the work: StartSolve clears the results and reads the sizes,
 * Factorise allocates, fills and factorises, then each axis is solved, corrected and measured. The
 * matrices stay beside their factors, because the correction and the residual multiply by them.
 * Factors outlive a solve, so the next one with the same conditioner goes straight to the second
 * members. _energy, _residual and _largestTarget accumulate over the axes of one solve.
 */
#include "KIVBasicMarshSolverImp.h"

#include "MarshCodes.h"
#include "VectorKernels.h"

#include <algorithm>
#include <new>

KIVBasicMarshSolverImp::KIVBasicMarshSolverImp(KIVBasic2MarshCSTConditioner* conditioner, short order, short codeLevel,
                                               short kernelLevel)
    : _conditioner(conditioner), _order(order), _codeLevel(codeLevel), _kernelLevel(kernelLevel) {}

// The copy takes options, sizes and last results, but no conditioner, matrices or factors.
// StartSolve fails on it until SetConditionner gives it a conditioner.
KIVBasicMarshSolverImp::KIVBasicMarshSolverImp(const KIVBasicMarshSolverImp& other)
    : _conditioner(nullptr), _progress(other._progress), _options(other._options), _order(other._order),
      _codeLevel(other._codeLevel), _kernelLevel(other._kernelLevel), _sizes(other._sizes),
      _dimension(other._dimension), _underConstrained(other._underConstrained), _done(other._done),
      _energy(other._energy), _conditionEstimate(other._conditionEstimate), _residual(other._residual) {}

KIVBasicMarshSolverImp::~KIVBasicMarshSolverImp() = default;

void KIVBasicMarshSolverImp::SetConditionner(KIVBasic2MarshCSTConditioner* conditioner) {
    _conditioner = conditioner;
    if (conditioner) _order = static_cast<short>(conditioner->GetFunction()->GetOrder());
    DropSystems();
    _sizes = {};
    _dimension = _underConstrained = 0;
    _done = false;
    _energy = _conditionEstimate = _residual = _largestTarget = 0;
    _keptSecondMember = {};
    _keptSolution = {};
}

void KIVBasicMarshSolverImp::DropSystems() {
    _systems = {};
    // This has to go with the factors: ApplyInverse turns to it when there is no factor, and would
    // otherwise apply the inverse of an old system.
    _recovery.reset();
}

void KIVBasicMarshSolverImp::GetNbConstraints(int& pinpointRows, int& linearRows, int& scalarRows) const {
    pinpointRows = _sizes.pinpointRows;
    linearRows = _sizes.linearRows;
    scalarRows = _sizes.scalarRows;
}

int KIVBasicMarshSolverImp::StartSolve() {
    _done = _outOfMemory = false;
    _energy = _residual = _largestTarget = 0;
    if (!_conditioner) return KIV_REPORT_NULL(kiv::kNullInput);
    return _conditioner->GetSizes2(_sizes.pinpointRows, _sizes.linearRows, _sizes.scalarRows, _sizes.termCount,
                                   _sizes.sourceCount, _sizes.coefficientCount);
}

void KIVBasicMarshSolverImp::FinishSolve(std::vector<double> secondMember, std::vector<double> solution) {
    _done = true;
    ++_solvesSinceFactorisation;
    if (!_options.keepSolution) return;
    _keptSecondMember = std::move(secondMember);
    _keptSolution = std::move(solution);
    _keptResidual = _residual;
}

int KIVBasicMarshSolverImp::SolveTI2() {
    if (const int code = StartSolve()) return code;
    if (_conditioner->IsLSCType()) return KIV_REPORT("bad call To SolveTI2", kiv::kWrongState);
    _dimension = _sizes.KernelRows() + _sizes.termCount;
    if (const int code = _conditioner->FillPointsAndDer()) return code;
    // The first factor stands for both systems. If the second one fails, DropSystems removes the
    // first as well, so a half-factorised pair is not taken for a finished one.
    if (!_systems[0].factor) {
        if (const int code = Factorise()) {
            DropSystems();
            return code;
        }
    }
    if (IsInterrupted()) return kiv::kInterrupted;

    const std::size_t n = _dimension;
    // The last M entries of each second member stay 0: they are the right-hand side of the D rows,
    // which ask that the weights be orthogonal to the polynomial terms.
    std::vector<double> secondMember(3 * n), solution(3 * n);
    _conditioner->BuildSecondMember3(&secondMember[0], &secondMember[n], &secondMember[2 * n]);
    for (int axis = 0; axis < 3; ++axis) {
        const double* b = &secondMember[axis * n];
        double* x = &solution[axis * n];
        // A skipped axis writes nothing into the function and adds nothing to the energy or the
        // residual.
        if (std::all_of(b, b + n, [](double value) { return value == 0; })) continue; // the usual case for y and z
        // With a plane, x and y get 1 and z gets 0, which selects the odd system. Without one
        // there is a single system, so all three get 1.
        const short first = axis < 2 || IsRadial();
        if (const int code = SolveSystem(b, x, _sizes.termCount, first)) return code;
        UpdateConditionEstimate(b, x, first);
        _conditioner->FillSolution3(axis + 1, x);
        _conditioner->FillPolynomialPart(axis + 1, x + _sizes.KernelRows());
    }
    FinishSolve(std::move(secondMember), std::move(solution));
    return 0;
}

int KIVBasicMarshSolverImp::SolveTI3() {
    _done = false;
    return KIV_REPORT("This solver takes no linear-scalar constraint", kiv::kNotSupported);
}

int KIVBasicMarshSolverImp::Factorise() {
    if (IsInterrupted()) return kiv::kInterrupted;
    if (const int code = AllocateMatrices()) return code;
    if (const int code = FillMatrix()) return code;
    _underConstrained = 0;
    return BuildAlgoChol1(_underConstrained);
}

// The zeros matter, since the fill leaves the polynomial corner untouched. If the second matrix
// cannot be allocated, the first is released too.
int KIVBasicMarshSolverImp::AllocateMatrices() try {
    DropSystems();
    for (int i = 0; i < (IsRadial() ? 1 : 2); ++i)
        _systems[i].matrix = std::make_unique<KIVMathNxNFullSymMatrix>(_dimension, 0.0);
    return 0;
} catch (const std::bad_alloc&) {
    DropSystems();
    return KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVBasicMarshSolverImp::FillMatrix() {
    if (!_conditioner || !_systems[0].matrix) return KIV_REPORT_NULL(kiv::kNullInput);
    return _conditioner->FillMatrix(*_systems[0].matrix, _systems[1].matrix.get());
}

// `rank` is a flag, not a rank: it becomes 1 when the constraints leave a polynomial term in use
// undetermined. It is never lowered here, so Factorise resets it and either system can raise it.
int KIVBasicMarshSolverImp::BuildAlgoChol1(int& rank) {
    if (!_systems[0].matrix) return KIV_REPORT_NULL(kiv::kNullInput);
    return FactoriseDense(rank) ? 0 : KIV_REPORT("The Marsh system was not factorised", FactorisationFailure());
}

bool KIVBasicMarshSolverImp::FactoriseDense(int& rank) {
    constexpr double kTolerance = 1e-15;
    const auto factorise = [&](System& system, Parity parity) {
        system.factor = NewCondPositiveChol1(_dimension, _sizes.termCount, *system.matrix, kTolerance, rank, parity);
        return system.factor != nullptr;
    };
    if (_order > kMaxFactorisedOrder) return false;
    if (!_systems[1].matrix) return factorise(_systems[0], Parity::kAll);
    return factorise(_systems[0], Parity::kEven) && factorise(_systems[1], Parity::kOdd);
}

std::unique_ptr<CondPositiveChol> KIVBasicMarshSolverImp::NewCondPositiveChol1(int dimension, int polynomialCount,
                                                                               const KIVMathNxNFullSymMatrix& matrix,
                                                                               double tolerance, int& rank,
                                                                               Parity parity) {
    // The number of whole polynomials among the unknowns: with 4 terms, a count of 4 gives 1 and a
    // count of 12 gives 3. The test also avoids a division by zero when there are no terms.
    const int polynomials = polynomialCount > 0 ? polynomialCount / _sizes.termCount : 0;
    auto factor = std::make_unique<CondPositiveChol>(dimension, _progress.Get());
    factor->SetPolynomialTerms(polynomialCount, parity == Parity::kOdd ? 0 : polynomials);
    factor->PrepareSolve(matrix, tolerance, 0);

    // The terms of the other parity have zero rows, which is no lack of constraints.
    int termsInUse = polynomialCount;
    // For the terms 1, x, y and z, the even system keeps 4 - 1 = 3 and the odd one 4 - 3 = 1;
    // without a plane all 4 count. An odd factor of polynomial rank 1 is therefore not reported as
    // under-constrained.
    for (const KIVMarshOrders& monomial : _conditioner->GetFunction()->GetMonomials())
        if (parity == (monomial.z % 2 == 0 ? Parity::kOdd : Parity::kEven)) --termsInUse;
    if (factor->IsUnderConstraint() && factor->GetPolynomialRank() < termsInUse) rank = 1;
    return Accept(std::move(factor));
}

std::unique_ptr<CondPositiveChol> KIVBasicMarshSolverImp::Accept(std::unique_ptr<CondPositiveChol> factor) {
    // Read before a failed factor is destroyed, because FactorisationFailure needs it to choose
    // the code.
    _outOfMemory = factor->IsOutOfMemory();
    if (!factor->IsDone()) return nullptr;
    _solvesSinceFactorisation = 0;
    return factor;
}

int KIVBasicMarshSolverImp::FactorisationFailure() const {
    if (_progress && _progress->IsInterrupted()) return kiv::kInterrupted;
    return _outOfMemory ? kiv::kNullInput : kiv::kSolverFailure;
}

// One uninitialised block for two vectors, residual then correction. The caller owns it and must
// free it with delete[].
int KIVBasicMarshSolverImp::AllocateSecondMember(double*& buffer) {
    buffer = new (std::nothrow) double[2 * static_cast<std::size_t>(_dimension)];
    return buffer ? 0 : KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVBasicMarshSolverImp::MultiplyMatrix(const double* x, double* y, short first) {
    const KIVMathNxNFullSymMatrix* matrix = _systems[SystemIndex(first)].matrix.get();
    if (!x || !y || !matrix) return KIV_REPORT_NULL(kiv::kNullInput);
    matrix->Multiply(x, y);
    return 0;
}

int KIVBasicMarshSolverImp::UpdateConditionEstimate(const double* /*x*/, const double* /*y*/, short /*first*/) {
    return 0;
}

int KIVBasicMarshSolverImp::ApplyInverse(const double* secondMember, double* solution, short first) const {
    if (const CondPositiveChol* factor = _systems[SystemIndex(first)].factor.get())
        return factor->Solve(secondMember, solution, 1) == 0 ? 0 : kiv::kSolverFailure;
    if (!_recovery) return KIV_REPORT_NULL(kiv::kNullInput);
    _recovery->Multiply(secondMember, solution);
    return kiv::AllFinite(solution, _dimension) ? 0 : kiv::kSolverFailure;
}

// When the second member is copied, only the kernel part of `solution` is written, so the rest
// must come in as zeros. The correction then still reaches the solution: from x = b it adds
// inverse(A)(b - Ab) = inverse(A)b - b.
int KIVBasicMarshSolverImp::SolveSystem(const double* secondMember, double* solution, int polynomialCount,
                                        short first) {
    if (_options.copySecondMember) {
        std::copy_n(secondMember, _dimension - _sizes.termCount, solution);
    } else if (const int code = ApplyInverse(secondMember, solution, first)) {
        return KIV_REPORT("The Marsh system has no finite solution", code);
    }
    if (!_options.skipCorrection) {
        if (const int code = CorrectSolve(secondMember, solution, first)) return code;
        _energy += EvalEnergy(secondMember, solution, polynomialCount);
    }
    return MeasureResidual(secondMember, solution, polynomialCount, first);
}

// One step of iterative refinement: solve for what the solution misses and add it. In one
// dimension, with A = 4, b = 2 and x = 0.4, the residual is 0.4, the correction 0.1 and the new x
// 0.5.
int KIVBasicMarshSolverImp::CorrectSolve(const double* secondMember, double* solution, short first) {
    double* residual = nullptr;
    const int allocation = AllocateSecondMember(residual);
    const std::unique_ptr<double[]> buffer(residual);
    if (!buffer) return allocation;
    double* correction = residual + _dimension;

    if (const int code = MultiplyMatrix(solution, residual, first)) return code;
    for (int i = 0; i < _dimension; ++i) residual[i] = secondMember[i] - residual[i];
    if (const int code = ApplyInverse(residual, correction, first)) return code;
    kiv::AddScaled(correction, 1, solution, _dimension);
    return 0;
}

// For a solved system b = Aw + D^T p and Dw = 0, so this product equals w.Aw, the quadratic form
// of the kernel weights.
double KIVBasicMarshSolverImp::EvalEnergy(const double* secondMember, const double* solution,
                                          int polynomialCount) const {
    return kiv::Dot(secondMember, solution, _dimension - polynomialCount);
}

int KIVBasicMarshSolverImp::MeasureResidual(const double* secondMember, const double* solution, int polynomialCount,
                                            short first) {
    std::vector<double> product(_dimension);
    if (const int code = MultiplyMatrix(solution, product.data(), first)) return code;
    // Has to precede the maxima: std::max(_residual, NaN) returns _residual, so a NaN would pass
    // unnoticed. The polynomial rows are checked here too, though the loop leaves them out.
    if (!kiv::AllFinite(product.data(), _dimension)) return kiv::kSolverFailure;
    for (int i = 0; i < _dimension - polynomialCount; ++i) {
        _residual = std::max(_residual, std::abs(secondMember[i] - product[i]));
        _largestTarget = std::max(_largestTarget, std::abs(secondMember[i]));
    }
    return 0;
}
