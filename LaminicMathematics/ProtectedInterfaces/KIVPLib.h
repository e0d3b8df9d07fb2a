#pragma once

#include "KIVTColStd.h"
#include "KIVTColgp.h"
#include "KIVmath_Matrix.h"

/// Orders of parametric continuity.
enum KIVGeomAbs_Shape : int { KIVGeomAbs_C0 = 0, KIVGeomAbs_C1 = 2, KIVGeomAbs_C2 = 4 };

/// Routines on polynomials in power form.
///
/// Arrays are passed by their first element. With values of a given dimension, component c of the coefficient of power
/// k lies at k * dimension + c, and that of U-power i and V-power j at (i * (vDegree + 1) + j) * dimension + c. A
/// negative degree or dimension raises KIVStandard_Error. EvalPoly2Var and the Hermite routines use the stack arena,
/// and so serve one thread at a time.
class KIV_EXPORT KIVPLib {
public:
    /// Writes the value and the derivatives up to derivOrder, one block of `dimension` numbers each, by Horner's rule.
    /// Blocks of orders above the degree are left as they were.
    static void EvalPolynomial(double u, int derivOrder, int degree, int dimension, const double& coeffs,
                               double& results);

    /// Writes the value only; degreeTimesDim is degree * dimension.
    static void NoDerivativeEvalPolynomial(double u, int degree, int dimension, int degreeTimesDim,
                                           const double& coeffs, double& results);

    /// Writes the one mixed derivative of the given orders, which is zero above the degrees.
    static void EvalPoly2Var(double u, double v, int uOrder, int vOrder, int uDegree, int vDegree, int dimension,
                             const double& coeffs, double& results);

    /// The Hermite basis for the value and the derivatives up to aOrder at a, then those up to bOrder at b. Row i, from
    /// 1, of the square matrix receives the coefficients of the polynomial that is 1 for condition i and 0 for the
    /// others. Returns 1; or 0, with the matrix untouched, for a negative order, an end beyond 100 in magnitude, or an
    /// interval too short or too near 0 to be well conditioned.
    static unsigned int HermiteCoefficients(double a, double b, int aOrder, int bOrder, KIVmath_Matrix& basis);

    /// The polynomial whose derivative k, from 0, of component c, from 1, is aValues(c, k) at a and bValues(c, k) at b.
    /// The coefficients are written from index 0. Returns 1, or 0 for a negative order or coefficients that are not
    /// finite; raises KIVStandard_Error when the ends coincide.
    static unsigned int HermiteInterpolate(int dimension, double a, double b, int aOrder, int bOrder,
                                           const KIVTColStd_Array2OfReal& aValues,
                                           const KIVTColStd_Array2OfReal& bValues, KIVTColStd_Array1OfReal& coeffs);

    /// The number of Gauss points and the work degree of a Jacobi approximation. The code runs from -5, the fastest, to
    /// 4, the most precise, without 0. Raises KIVStandard_Error with "Invalid ConstraintOrder", "Invalid MaxDegree" or
    /// "Invalid Code".
    static void JacobiParameters(KIVGeomAbs_Shape continuity, int maxDegree, int code, int& nbPoints, int& workDegree);

    /// The array that stands, by its address, for an absence of weights.
    static KIVTColStd_Array1OfReal& NoWeights();

    /// \name Not provided
    /// These always throw KIVMathInternalError. Point is KIVgp_Pnt or KIVgp_Pnt2d.
    /// \{
    template <class Point>
    static void GetPoles(const KIVTColStd_Array1OfReal& flat, KIVBoundedArray1<Point>& poles);
    template <class Point>
    static void GetPoles(const KIVTColStd_Array1OfReal& flat, KIVBoundedArray1<Point>& poles,
                         KIVTColStd_Array1OfReal& weights);
    template <class Point>
    static void SetPoles(const KIVBoundedArray1<Point>& poles, KIVTColStd_Array1OfReal& flat);
    template <class Point>
    static void SetPoles(const KIVBoundedArray1<Point>& poles, const KIVTColStd_Array1OfReal& weights,
                         KIVTColStd_Array1OfReal& flat);
    static void InternalBinomial(int n, int& size, void*& table);
    /// \}
};
