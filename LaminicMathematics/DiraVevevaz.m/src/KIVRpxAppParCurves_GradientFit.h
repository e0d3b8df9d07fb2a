#pragma once

#include "KIVRpxAppParCurves_ParamFunction.h"

#include <functional>

/// What the two fits below share. Each fits the samples at the caller's parameters, moves every interior parameter once
/// towards the projection of its sample, and, when the tolerances are still missed and iterations are allowed,
/// minimises the error over the parameters by BFGS. It runs on construction and leaves the new parameters in the
/// caller's vector, which is indexed like the samples; they stay between the ends of the curve.
class KIVRpxAppParCurves_GradientFit {
public:
    /// Whether the largest errors are within the tolerances, which the negative ones of an unsolved fit are.
    bool IsDone() const { return _done; }
    /// Whether the least squares had a solution, so that the curve is complete and the errors are its own.
    bool IsSolved() const { return _isSolved; }

    /// The largest distance of a sample to the curves.
    double Error(int sample) const { return _errors(sample); }
    double AverageError() const { return _averageError; }
    double MaxError3d() const { return _maxError3d; }
    double MaxError2d() const { return _maxError2d; }

protected:
    using Couples = Handle_KIVRpxAppParCurves_HArray1OfConstraintCouple;

    /// The sums of a Gauss-Newton step on the parameter of one sample.
    struct Projection {
        template <class Point>
        void Add(const Point& sample, const Point& onCurve, const kiv::VectorOf<Point>& tangent) {
            offset += (sample - onCurve).Dot(tangent);
            squareSpeed += tangent.SquareNorm();
        }

        double offset = 0;
        double squareSpeed = 0;
    };

    KIVRpxAppParCurves_GradientFit(int firstPoint, int lastPoint, double tol3d, double tol2d);

    bool MeetsTolerances(const KIVRpxAppParCurves_ParamFunction& function) const;
    /// Corrects the parameters at which the function was just evaluated, then minimises.
    void Improve(KIVRpxAppParCurves_ParamFunction& function, const std::function<Projection(int sample)>& project,
                 int nbIterations) const;
    void TakeResults(KIVRpxAppParCurves_ParamFunction& function, KIVmath_Vector& parameters);

private:
    double _tol3d;
    double _tol2d;
    KIVmath_Vector _errors;
    double _averageError = KIVMathInfinite;
    double _maxError3d = KIVMathInfinite;
    double _maxError2d = KIVMathInfinite;
    bool _isSolved = false;
    bool _done = false;
};

/// Leaves the parameters alone when they already meet the tolerances.
class KIVRpxAppParCurves_BSplineGradientFit : public KIVRpxAppParCurves_GradientFit {
public:
    KIVRpxAppParCurves_BSplineGradientFit(const KIVRpxAppDef_MultiLine& line, int firstPoint, int lastPoint,
                                          const Couples& constraints, KIVmath_Vector& parameters,
                                          const KIVTColStd_Array1OfReal& knots, const KIVTColStd_Array1OfInteger& mults,
                                          int degree, double tol3d, double tol2d, int nbIterations, double lambda1,
                                          double lambda2);

    const KIVRpxAppParCurves_MultiBSpCurve& Curve() const { return _curve; }

private:
    KIVRpxAppParCurves_MultiBSpCurve _curve;
};

/// Always corrects the parameters, which lie in [0, 1]. Without a solution it has no poles and infinite errors, except
/// at degree 1 between constrained ends: that gives their chord, with negative errors.
class KIVRpxAppParCurves_BezierGradientFit : public KIVRpxAppParCurves_GradientFit {
public:
    KIVRpxAppParCurves_BezierGradientFit(const KIVRpxAppDef_MultiLine& line, int firstPoint, int lastPoint,
                                         const Couples& constraints, const KIVTColStd_Array1OfReal& knots,
                                         const KIVTColStd_Array1OfInteger& mults, KIVmath_Vector& parameters,
                                         int degree, double tol3d, double tol2d, int nbIterations, double lambda1,
                                         double lambda2);

    const KIVRpxAppParCurves_MultiCurve& Curve() const { return _curve; }

private:
    KIVRpxAppParCurves_MultiCurve _curve;
};
