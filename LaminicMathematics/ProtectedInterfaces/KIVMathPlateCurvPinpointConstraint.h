#pragma once

#include "KIVMathPoint.h"

#include <vector>

/// Fixes one derivative of a curve function of any dimension at one parameter, within a tolerance.
///
/// A plain value. The accessors of its values return 0; or 1, with nothing changed, when it has no dimension or the
/// pointer is null.
class KIV_EXPORT KIVMathPlateCurvPinpointConstraint {
public:
    static constexpr double kDefaultTolerance = 0.001;
    static constexpr double kUnsetParameter = -7.57575e26;

    /// A constraint with no dimension.
    KIVMathPlateCurvPinpointConstraint() = default;
    /// Copies `iDimension` values. A dimension below 1 or null values are a failed assertion (KIVError).
    KIVMathPlateCurvPinpointConstraint(int iDimension, double parameter, const double* values, int derivativeOrder,
                                       double tolerance);
    KIVMathPlateCurvPinpointConstraint(const KIVMathPlateCurvPinpointConstraint&) = default;
    /// Ignores a source with no dimension.
    KIVMathPlateCurvPinpointConstraint& operator=(const KIVMathPlateCurvPinpointConstraint& other);

    int GetDimension() const { return _dimension; }
    double GetParameter() const { return _parameter; }
    int GetDerivativeOrder() const { return _derivativeOrder; }
    double GetTolerance() const { return _tolerance; }

    /// Set the values again afterwards.
    void SetDimension(int dimension);
    void SetParameter(double parameter) { _parameter = parameter; }
    void SetDerivativeOrder(int order) { _derivativeOrder = order; }
    /// Returns 0, or refuses a tolerance below 1e-15 with 1.
    int SetTolerance(const double& tolerance);

    /// Writes GetDimension() values; none when there are more than three and they were never set.
    int GetValue(double* values) const;
    /// Reads GetDimension() values. The tolerance is stored unchecked.
    int SetValue(const double* values, double tolerance);

    /// These four serve dimensions up to 3; above, they use three numbers apart from the values.
    int GetValue(KIVMathPoint& value) const;
    int GetValue(KIVMathVector& value) const;
    int SetValue(const KIVMathPoint& value, double tolerance);
    int SetValue(const KIVMathVector& value, double tolerance);

    /// Writes the constraint to the trace stream.
    void Dump() const;

private:
    int _dimension = 0;
    double _parameter = kUnsetParameter;
    int _derivativeOrder = 0;
    std::vector<double> _manyValues; // empty, or all the values of a dimension above 3
    KIVMathVector _fewValues;
    double _tolerance = kDefaultTolerance;
};
