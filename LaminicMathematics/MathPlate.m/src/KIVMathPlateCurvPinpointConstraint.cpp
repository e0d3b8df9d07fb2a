/*
 * Holds the value that a curve, or one of its derivatives, must take at a parameter, with a
 * tolerance. Up to three components live in a fixed vector and more in a dynamic array; the
 * dimension decides which of the two the pointer overloads use. The getters and setters of values
 * fail while the dimension is below 1.
 */
#include "KIVMathPlateCurvPinpointConstraint.h"

#include "KIVError.h"
#include "KIVMathReport.h"
#include "KIVZMDOutput.h"

#include <algorithm>

namespace {

constexpr int kMaxFewValues = 3;
constexpr double kMinTolerance = 1e-15;
constexpr std::size_t kValuesPerLine = 6;

} // namespace

KIVMathPlateCurvPinpointConstraint::KIVMathPlateCurvPinpointConstraint(int iDimension, double parameter,
                                                                       const double* values, int derivativeOrder,
                                                                       double tolerance)
    : _dimension(iDimension), _parameter(parameter), _derivativeOrder(derivativeOrder) {
    if (iDimension < 1) KIVFatalError("AssertionFailed:iDimension>0", __FILE__, __LINE__);
    KIV_ASSERT(NULL != values);
    SetValue(values, tolerance);
}

KIVMathPlateCurvPinpointConstraint&
KIVMathPlateCurvPinpointConstraint::operator=(const KIVMathPlateCurvPinpointConstraint& other) {
    // A source whose dimension was never set is ignored rather than copied.
    if (other._dimension < 1) return *this;
    _manyValues = other._manyValues;
    _fewValues = other._fewValues;
    _dimension = other._dimension;
    _parameter = other._parameter;
    _derivativeOrder = other._derivativeOrder;
    _tolerance = other._tolerance;
    return *this;
}

void KIVMathPlateCurvPinpointConstraint::SetDimension(int dimension) {
    // Values do not move between the two stores. Going from 5 to 7 keeps five values and adds two
    // zeros, but going from 5 to 3 drops all five, so set the value again after crossing that
    // limit.
    if (!_manyValues.empty()) _manyValues.resize(dimension > kMaxFewValues ? dimension : 0);
    _dimension = dimension;
}

int KIVMathPlateCurvPinpointConstraint::SetTolerance(const double& tolerance) {
    // Written as a negation so that NaN is refused too. SetValue stores its tolerance without this
    // test.
    if (!(tolerance >= kMinTolerance)) return kiv::kFailure;
    _tolerance = tolerance;
    return 0;
}

int KIVMathPlateCurvPinpointConstraint::GetValue(double* values) const {
    if (_dimension < 1 || !values) return kiv::kFailure;
    if (_dimension > kMaxFewValues)
        std::copy(_manyValues.begin(), _manyValues.end(), values);
    else
        for (int i = 0; i < _dimension; ++i) values[i] = _fewValues[i];
    return 0;
}

int KIVMathPlateCurvPinpointConstraint::SetValue(const double* values, double tolerance) {
    if (_dimension < 1 || !values) return kiv::kFailure;
    // assign also sets the array's size to the dimension, which is the number of values GetValue
    // later copies to the caller.
    if (_dimension > kMaxFewValues)
        _manyValues.assign(values, values + _dimension);
    else
        for (int i = 0; i < _dimension; ++i) _fewValues[i] = values[i];
    _tolerance = tolerance;
    return 0;
}

int KIVMathPlateCurvPinpointConstraint::GetValue(KIVMathPoint& value) const {
    if (_dimension < 1) return kiv::kFailure;
    // Reads the fixed vector whatever the dimension. In dimension 1 or 2 the pointer form of
    // SetValue leaves the remaining coordinates as they were, so they carry no meaning here.
    value = KIVMathPoint(_fewValues);
    return 0;
}

int KIVMathPlateCurvPinpointConstraint::GetValue(KIVMathVector& value) const {
    if (_dimension < 1) return kiv::kFailure;
    value = _fewValues;
    return 0;
}

int KIVMathPlateCurvPinpointConstraint::SetValue(const KIVMathPoint& value, double tolerance) {
    return SetValue(value.AsVector(), tolerance);
}

int KIVMathPlateCurvPinpointConstraint::SetValue(const KIVMathVector& value, double tolerance) {
    if (_dimension < 1) return kiv::kFailure;
    _fewValues = value;
    _tolerance = tolerance;
    return 0;
}

void KIVMathPlateCurvPinpointConstraint::Dump() const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "\t param : " << _parameter << '\n';
    out << "\t order : " << _derivativeOrder << '\n';
    out << "\t Tol   : " << _tolerance << '\n';
    out << "\t Val   : ";
    if (_dimension <= kMaxFewValues) out << _fewValues.x << ", " << _fewValues.y << ", " << _fewValues.z << '\n';
    for (std::size_t i = 0; i < _manyValues.size(); ++i) {
        // Breaks the line before values 6, 12 and so on: eight values print as six, then two.
        if (i > 0 && i % kValuesPerLine == 0) out << "\n\t       : ";
        out << _manyValues[i] << ", ";
    }
    if (!_manyValues.empty()) out << '\n';
}
