#pragma once

#include "KIVMathInterval.h"
#include "KIVRpxAppDef_MultiLine.h"
#include "KIVRpxAppParCurves_MultiBSpCurve.h"
#include "KIVmath_Matrix.h"

/// Fits the poles of a multi-curve to samples of given parameters, by least squares with end conditions.
///
/// Construct once, then Perform for each set of parameters and read the results. With two knots the basis is
/// Bernstein's on [0, 1], and the knots only give the length of the caller's parameter range, by which the end
/// derivatives are taken. A row of coordinates lists those of the 3-D entries, then those of the 2-D ones.
class KIVRpxAppParCurves_ParamLeastSquares {
public:
    /// The constraint code of an end is lowered when its sample lacks the vectors.
    KIVRpxAppParCurves_ParamLeastSquares(const KIVRpxAppDef_MultiLine& line, const KIVTColStd_Array1OfReal& knots,
                                         const KIVTColStd_Array1OfInteger& mults, int firstPoint, int lastPoint,
                                         int firstConstraint, int lastConstraint, int nbPoles);

    /// The parameters on which the curves are defined. Beyond them, a solve fits the extension of the end spans.
    KIVMathInterval Domain() const;

    /// The parameters are indexed like the samples; the scales multiply the end tangents.
    void Perform(const KIVmath_Vector& parameters, double firstScale, double lastScale);
    /// False when the end conditions leave no pole free, or the samples do not determine finite ones.
    bool IsDone() const { return _done; }

    /// Before a solve is done, only the poles at constrained ends are set. Later calls change the poles of its copies.
    const KIVRpxAppParCurves_MultiBSpCurve& BSplineCurve();
    /// Raises KIVStandard_Error with more than two knots.
    KIVRpxAppParCurves_MultiCurve BezierCurve();

    /// The sum of the squared distances, and the largest distances. Constrained ends count as 0. The distances keep
    /// their digits where their squares fall below the range of double, and the sum does not.
    void Errors(double& f, double& maxError3d, double& maxError2d);
    /// The same, with the derivative of the sum by each sample's parameter, the poles held fixed.
    void ErrorsAndGradient(KIVmath_Vector& gradient, double& f, double& maxError3d, double& maxError2d);
    /// By sample and curve, after either of the two above.
    const KIVmath_Matrix& Distances();

    /// By sample and pole.
    const KIVmath_Matrix& BasisValues() const { return _basis; }
    const KIVmath_Matrix& BasisDerivatives() const { return _basisDerivatives; }
    /// The number of poles before the degree + 1 that act at each sample.
    const KIVmath_IntegerVector& FirstBasisIndexes() const { return _firstBasisIndex; }

private:
    /// The condition at one end, from which the poles are counted inward.
    struct End {
        End(const KIVRpxAppDef_MultiLine& line, int sampleIndex, int constraint, int endPole, int inward);

        int Pole(int k) const { return pole + k * step; }
        /// The outermost sample whose distance is minimised.
        int FittedSample() const { return code > 0 ? sample + step : sample; }
        /// The outermost pole that the condition leaves free.
        int FreePole() const { return Pole(code); }

        int sample;
        int code;
        int pole;
        int step;
        std::vector<double> tangent;
        std::vector<double> curvature;
    };

    bool IsBezier() const { return _curve.Knots().Length() == 2; }
    int NbFreePoles() const { return _last.FreePole() - _first.FreePole() + 1; }
    void ReadPoints(const KIVRpxAppDef_MultiLine& line);
    void StorePole(int k);
    void ComputeBasis(const KIVmath_Vector& parameters);
    void PlaceEndPoles(const End& end, double scale);
    bool SolveFreeEnds();
    bool SolveNormalEquations();
    void AddSample(int i, const KIVmath_IntegerVector& diag, KIVmath_Vector& profile, KIVmath_Matrix& rightSides) const;
    /// One coordinate of the curves, or of their derivatives, at a sample.
    double Combine(const KIVmath_Matrix& basis, int sample, int column) const;
    void Measure(KIVmath_Vector* gradient, double& f, double& maxError3d, double& maxError2d);

    int _nb3d;
    int _nb2d;
    End _first;
    End _last;
    KIVRpxAppParCurves_MultiBSpCurve _curve;
    int _degree;
    KIVTColStd_Array1OfReal _flatKnots;
    KIVmath_Matrix _poles;
    KIVmath_Matrix _points;
    KIVmath_Matrix _basis;
    KIVmath_Matrix _basisDerivatives;
    KIVmath_IntegerVector _firstBasisIndex;
    KIVmath_Matrix _distances;
    bool _done = false;
};
