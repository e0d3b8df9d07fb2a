#pragma once

#include "KIVRpxAppParCurves_ParamLeastSquares.h"
#include "KIVRpxAppParCurves_ResolConstraint.h"
#include "KIVmath_Function.h"

/// The sum of squared distances that a least-squares fit leaves, as a function of the parameters of its samples. Each
/// evaluation fits anew, and the queries speak of the last one.
///
/// A variable beyond an end of the curves counts as that end, so that no distance is taken to their extension.
class KIVRpxAppParCurves_ParamFunction : public KIVmath_FunctionWithGradient {
public:
    /// The largest errors after Value failed.
    static constexpr double kUnsolved = -999.0;

    int NbVariables() const override { return _gradient.Length(); }
    bool Value(const KIVmath_Vector& x, double& f) override;
    /// Always true: when the fit fails, these two give the results of the last one that did not.
    bool Gradient(const KIVmath_Vector& x, KIVmath_Vector& g) override;
    bool Values(const KIVmath_Vector& x, double& f, KIVmath_Vector& g) override;

    bool IsSolved() const { return _isSolved; }
    const KIVRpxAppParCurves_ResolConstraint& Constraints() const { return _constraints; }
    const KIVmath_Vector& NewParameters() const { return _parameters; }
    double MaxError3d() const { return _maxError3d; }
    double MaxError2d() const { return _maxError2d; }
    /// By sample and curve.
    const KIVmath_Matrix& Distances() { return _leastSquares.Distances(); }
    double Error(int sample, int curve) { return Distances()(sample, curve); }

    const KIVmath_Matrix& BasisValues() const { return _leastSquares.BasisValues(); }
    const KIVmath_Matrix& BasisDerivatives() const { return _leastSquares.BasisDerivatives(); }
    const KIVmath_IntegerVector& FirstBasisIndexes() const { return _leastSquares.FirstBasisIndexes(); }

    /// The scales of the end tangents, 1 at first.
    void SetFirstLambda(double lambda) { _firstLambda = lambda; }
    void SetLastLambda(double lambda) { _lastLambda = lambda; }

protected:
    using Couples = Handle_KIVRpxAppParCurves_HArray1OfConstraintCouple;

    KIVRpxAppParCurves_ParamFunction(const KIVRpxAppDef_MultiLine& line, int firstPoint, int lastPoint,
                                     const Couples& constraints, const KIVmath_Vector& parameters,
                                     const KIVTColStd_Array1OfReal& knots, const KIVTColStd_Array1OfInteger& mults,
                                     int nbPoles);
    ~KIVRpxAppParCurves_ParamFunction() = default;

    KIVRpxAppParCurves_ParamLeastSquares& LeastSquares() { return _leastSquares; }

private:
    void Evaluate(const KIVmath_Vector& x, bool withGradient);

    KIVRpxAppParCurves_ResolConstraint _constraints;
    KIVmath_Vector _parameters;
    KIVmath_Vector _gradient;
    KIVRpxAppParCurves_ParamLeastSquares _leastSquares;
    bool _isSolved = false;
    double _value = 0;
    double _maxError3d = kUnsolved;
    double _maxError2d = kUnsolved;
    double _firstLambda = 1;
    double _lastLambda = 1;
};

class KIVRpxAppParCurves_BSplineParamFunction final : public KIVRpxAppParCurves_ParamFunction {
public:
    KIVRpxAppParCurves_BSplineParamFunction(const KIVRpxAppDef_MultiLine& line, int firstPoint, int lastPoint,
                                            const Couples& constraints, const KIVmath_Vector& parameters,
                                            const KIVTColStd_Array1OfReal& knots,
                                            const KIVTColStd_Array1OfInteger& mults, int nbPoles)
        : KIVRpxAppParCurves_ParamFunction(line, firstPoint, lastPoint, constraints, parameters, knots, mults,
                                           nbPoles) {}

    KIVRpxAppParCurves_MultiBSpCurve CurveValue() { return LeastSquares().BSplineCurve(); }
};

class KIVRpxAppParCurves_BezierParamFunction final : public KIVRpxAppParCurves_ParamFunction {
public:
    /// There are two knots, of multiplicity degree + 1.
    KIVRpxAppParCurves_BezierParamFunction(const KIVRpxAppDef_MultiLine& line, int firstPoint, int lastPoint,
                                           const Couples& constraints, const KIVTColStd_Array1OfReal& knots,
                                           const KIVTColStd_Array1OfInteger& mults, const KIVmath_Vector& parameters,
                                           int degree, double firstLambda, double lastLambda)
        : KIVRpxAppParCurves_ParamFunction(line, firstPoint, lastPoint, constraints, parameters, knots, mults,
                                           degree + 1) {
        SetFirstLambda(firstLambda);
        SetLastLambda(lastLambda);
    }

    KIVRpxAppParCurves_MultiCurve CurveValue() { return LeastSquares().BezierCurve(); }
};
