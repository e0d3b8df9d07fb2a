/*
 * Holds and evaluates a plate function: a sum of kernel derivatives about scaled centres, plus a
 * polynomial. A solve calls Prepare, which sets the basis and counts the centres, then SetSolution
 * with the same constraints, which fills the arrays to match. In between, and after
 * AddConstraints, the function is not done and evaluates to zero.
 */
#include "KIVMathPlateFunctionImp.h"

#include "KIVMathPlateKernel.h"
#include "KIVMathPlateQuickFunctionImp.h"
#include "KIVMathReport.h"

#include <algorithm>
#include <climits>
#include <cstdint>

KIVMathPlateFunction* CreateKIVMathPlateFunction() {
    return new KIVMathPlateFunctionImp;
}

// Also clears the polynomial-only setting, along with the basis and the counts.
void KIVMathPlateFunctionImp::Reset() {
    *this = KIVMathPlateFunctionImp();
    _myIsDone = true; // callers see it through the solver's IsDone and in the stored form
}

void KIVMathPlateFunctionImp::Clone(KIVMathPlateFunction*& copy) const {
    auto* const clone = new KIVMathPlateFunctionImp(*this);
    // While not done, the arrays may still be those of an earlier solve and disagree with the
    // counts, so the copy keeps the counts and drops the arrays.
    if (!_myIsDone) {
        clone->_myCoefs.clear();
        clone->_myCentres.clear();
        clone->_myIdu.clear();
        clone->_myIdv.clear();
    }
    copy = clone;
}

KIVMathVector KIVMathPlateFunctionImp::EvalDerivative(const KIVMathPoint2D& uv, int iDu, int iDv) const {
    if (!HasSolution()) return {};
    // The limit keeps the sums of orders in EvalKernels within int for centre orders up to
    // kMaxPower.
    KIVMathPlateKernel::CheckOrders(iDu, iDv, INT_MAX - KIVMathPlateBasis::kMaxPower);
    const KIVMathVector polynomial = EvalPolynomial(uv, iDu, iDv);
    return _myPolynomialOnly ? polynomial : EvalKernels(uv, iDu, iDv) + polynomial;
}

KIVMathVector KIVMathPlateFunctionImp::EvalKernels(const KIVMathPoint2D& uv, int iDu, int iDv) const {
    KIVMathPlateKernel kernel(_basis.Order());
    const KIVMathPoint2D x = _basis.Scaled(uv);
    KIVMathVector sum;
    for (int i = 0; i < _myNbCentres; ++i)
        sum += kernel.KernelDerivative(x - _myCentres[i], _myIdu[i] + iDu, _myIdv[i] + iDv) * _myCoefs[i];
    // The kernel is differentiated in scaled coordinates; by the chain rule this factor brings the
    // result back to derivatives in uv.
    return sum * _basis.DerivativeScale(iDu, iDv);
}

KIVMathVector KIVMathPlateFunctionImp::EvalPolynomial(const KIVMathPoint2D& uv, int iDu, int iDv) const {
    KIVMathVector sum;
    _basis.ForEachMonomial(uv, iDu, iDv, [&](int k, double value) { sum += value * _myCoefs[_myNbCentres + k]; });
    return sum;
}

int KIVMathPlateFunctionImp::GetContinuity() const {
    // Each constraint order differentiates the kernel further and costs one degree of continuity:
    // order 4 with highest constraint order 2 gives 8 - 2 - 3 = 3.
    return static_cast<int>(2 * std::int64_t{_basis.Order()} - _myMaxDerivOrder - 3);
}

void KIVMathPlateFunctionImp::ApplyTransformation(const KIVMathTransformation* transformation) {
    if (_myCoefs.empty()) return KIV_WARN_NULL();
    if (!transformation || transformation->IsIdentity()) return;
    // Values are scalar combinations of the coefficients, so a linear map of these maps the
    // function; centres lie in the parameter plane and stay.
    for (KIVgp_XYZ& coefficient : _myCoefs) coefficient = *transformation * coefficient;
}

KIVMathPlateFunction* KIVMathPlateFunctionImp::CreateQuickFunction(double tolerance) {
    // A NaN tolerance fails the comparison too and gives null.
    return tolerance >= 0 ? new KIVMathPlateQuickFunctionImp(*this, tolerance) : nullptr;
}

void KIVMathPlateFunctionImp::AddConstraints(std::span<const KIVMathPlatePinpointConstraint> constraints) {
    _myIsDone = false;
    _myNbCentres += static_cast<int>(constraints.size());
    for (const auto& constraint : constraints)
        _myMaxDerivOrder = std::max(_myMaxDerivOrder, constraint.Idu() + constraint.Idv());
}

void KIVMathPlateFunctionImp::Prepare(const KIVMathPlateBasis& basis,
                                      std::span<const KIVMathPlatePinpointConstraint> constraints) {
    _basis = basis;
    _myNbCentres = _myMaxDerivOrder = 0;
    AddConstraints(constraints);
}

void KIVMathPlateFunctionImp::SetSolution(std::span<const KIVMathPlatePinpointConstraint> constraints,
                                          std::vector<KIVgp_XYZ> solution) {
    _myCoefs = std::move(solution);
    _myNbCoefs = static_cast<int>(_myCoefs.size());
    _myCentres.resize(_myNbCentres);
    _myIdu.resize(_myNbCentres);
    _myIdv.resize(_myNbCentres);
    for (int i = 0; i < _myNbCentres; ++i) {
        _myCentres[i] = _basis.Scaled(constraints[i].Pnt2d());
        _myIdu[i] = constraints[i].Idu();
        _myIdv[i] = constraints[i].Idv();
        // Folds the sign and scale of the centre's own orders into its coefficient once, so that
        // evaluation scales only for the orders asked of it. The polynomial coefficients behind
        // the centres stay as solved.
        _myCoefs[i] *= KIVMathPlateKernel::Parity(_myIdu[i] + _myIdv[i]) * _basis.DerivativeScale(_myIdu[i], _myIdv[i]);
    }
    // A solution with an infinity or NaN leaves the function not done, so it is not evaluated.
    _myIsDone = IsFinite();
}

bool KIVMathPlateFunctionImp::IsFinite() const {
    const auto isFinite = [](double power) { return std::isfinite(power); };
    return std::ranges::all_of(_myCoefs, &KIVgp_XYZ::IsFinite) &&
           std::ranges::all_of(_myCentres, &KIVgp_XY::IsFinite) && std::ranges::all_of(_basis.UPow(), isFinite) &&
           std::ranges::all_of(_basis.VPow(), isFinite);
}
