/*
 * Solves a system iteratively, without storing its matrix, for plain values of a radial kernel.
 * SolveTI2 does the work: it asks the conditioner for the sizes, refuses what the products cannot
 * represent, creates the iterative solver, and passes it the polynomial terms and then the second
 * member. The remaining overrides belong to the matrix-based way of solving and return
 * kNotSupported.
 */
#include "KIVFMMMarshSolverImp.h"

#include "KIVFMMSolveWithoutMatrix.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"

#include <algorithm>

namespace {

int ReportNotSupported() {
    return KIV_REPORT(" Not supported yet", kiv::kNotSupported);
}

bool HasDerivatives(const KIVMarshEquations& equations) {
    return std::any_of(equations.orders.begin(), equations.orders.end(),
                       [](const KIVMarshOrders& orders) { return orders.Total() > 0; });
}

} // namespace

KIVFMMMarshSolverImp::~KIVFMMMarshSolverImp() {
    KIVZMDOutput::GetOut() << " KIVFMMMarshSolverImp Destructeur" << '\n';
}

int KIVFMMMarshSolverImp::SolveTI2() {
    _energy = 0;
    if (!_conditioner) return KIV_REPORT_NULL(kiv::kNullInput);
    if (_conditioner->IsLSCType()) return KIV_REPORT("bad call To SolveTI2", kiv::kWrongState);
    int kernelRows = 0;
    if (const int code = _conditioner->GetSizes(_sizes.pinpointRows, _sizes.linearRows, kernelRows,
                                                _sizes.coefficientCount, _dimension))
        return code;
    _sizes.termCount = KIVMathMarshFunctionImp::CountTerms(_order);
    // The products are plain values of a radial kernel, one per pinpoint: they stand for no other kind of row.
    const bool isPlain = _conditioner->IsRadial() && !HasDerivatives(_conditioner->GetEquations()) &&
                         _sizes.coefficientCount == _sizes.pinpointRows + _sizes.termCount;
    // An existing iterative solver also leads to refusal, so an object that has got past its
    // creation does not solve a second time.
    if (_sizes.linearRows > 0 || !isPlain || _iterativeSolver) return KIV_REPORT("NYI", kiv::kNotSupported);

    if (const int code = _conditioner->FillPointsAndDer()) return code;
    _iterativeSolver = CreateKIVFMMSolveWithoutMatrix(_conditioner->GetFunction(), _tolerance, _threadCount);
    if (!_iterativeSolver) return KIV_REPORT_NULL(kiv::kNullInput);
    if (_progress) _progress->SetProgressValue(0.0);
    _iterativeSolver->SetProgressContext(_progress.Get());

    // Each step runs only if the previous ones gave 0, and the first nonzero code is returned.
    int code = _conditioner->InitSolution(_sizes.coefficientCount);
    if (code == 0 && _sizes.termCount > 0) code = PassPolynomialMatrix(_sizes.pinpointRows);
    if (code == 0) code = PassSecondMember(kernelRows);
    if (code == 0) code = _iterativeSolver->Solve();
    _done = code == 0;
    // Energy and residual are read after a failure too; the energy is then -33.333 if no attempt
    // succeeded.
    _energy = _iterativeSolver->GetNormalisedDotProduct();
    _residual = _iterativeSolver->GetLargestResidual();
    return code;
}

int KIVFMMMarshSolverImp::PassPolynomialMatrix(int centreCount) {
    // The conditioner fills one row per term, but the solver wants one per centre: 4 terms at 1000
    // centres turn from 4 x 1000 into 1000 x 4. The result goes into a member because the solver
    // borrows it and reads it after this method returns.
    KIVMathMxNMatrix byTerm(_sizes.termCount, centreCount);
    if (const int code = _conditioner->FillPMatrix(byTerm)) return code;
    byTerm.Transpose(_polynomialMatrix);
    return _iterativeSolver->SetPolynomialMatrix(&_polynomialMatrix);
}

int KIVFMMMarshSolverImp::PassSecondMember(int rowCount) {
    // BuildSecondMember3 writes three components, so y and z must have room although the solver
    // takes x alone.
    std::vector<double> x(rowCount), y(rowCount), z(rowCount);
    _conditioner->BuildSecondMember3(x.data(), y.data(), z.data());
    return _iterativeSolver->SetSecondMember(x.data(), rowCount);
}

int KIVFMMMarshSolverImp::SolveTI3() {
    return ReportNotSupported();
}

// Returns the code silently, unlike the overrides that go through ReportNotSupported and leave a
// report.
int KIVFMMMarshSolverImp::FillMatrix() {
    return kiv::kNotSupported;
}

int KIVFMMMarshSolverImp::BuildAlgoChol1(int& /*rank*/) {
    return kiv::kNotSupported;
}

int KIVFMMMarshSolverImp::AllocateMatrices() {
    return kiv::kNotSupported;
}

int KIVFMMMarshSolverImp::AllocateSecondMember(double*& buffer) {
    // The pointer is cleared before the refusal, so the caller is not left with an old address.
    buffer = nullptr;
    return ReportNotSupported();
}

int KIVFMMMarshSolverImp::MultiplyMatrix(const double* /*x*/, double* /*y*/, short /*first*/) {
    return ReportNotSupported();
}

int KIVFMMMarshSolverImp::UpdateConditionEstimate(const double* /*x*/, const double* /*y*/, short /*first*/) {
    return kiv::kNotSupported;
}
