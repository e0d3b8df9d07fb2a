#pragma once

#include "KIVMathPoint2D.h"
#include "KIVMathTransformation.h"

/// A polyharmonic spline of order m from the (u, v) plane to 3-D space, used as the displacement of a surface.
///
/// It is a polynomial of degree below m plus, for each centre, a vector times a derivative of the kernel
/// (-1)^m r^(2m-2) ln r^2, in scaled coordinates. A KIVMathPlateSolver or SetData fills it; until then it evaluates to
/// the zero vector.
///
/// A new function has no reference: AddRef it, and Release it when done. Any number of threads may evaluate a function
/// while none changes it.
class KIV_EXPORT KIVMathPlateFunction {
public:
    virtual void AddRef() = 0;
    /// Deletes the function when the count falls below 1.
    virtual void Release() = 0;

    /// Empties the function.
    virtual void Reset() = 0;
    /// A deep copy with no reference.
    virtual void Clone(KIVMathPlateFunction*& copy) const = 0;

    virtual KIVMathVector Eval(const KIVMathPoint2D& uv) const = 0;
    /// The derivative of order iDu in u and iDv in v.
    ///
    /// A centre within 1e-10 (scaled) of the point adds nothing. Nor does one whose orders, added to these, are
    /// (4, 4), (5, 3) or (6, 1), either way round, or higher. Throws KIVMathInputError 0x20007 when such a sum
    /// reaches 7, and for a negative order.
    virtual KIVMathVector EvalDerivative(const KIVMathPoint2D& uv, int iDu, int iDv) const = 0;

    /// Leaves the centres out of every evaluation.
    virtual void SetPolynomialOnly(bool polynomialOnly) = 0;
    /// The number of continuous derivatives: 2m - 3, less the highest order among the constraints.
    virtual int GetContinuity() const = 0;

    /// Reads what GetData wrote; the arrays stay the caller's. False for a null array, which changes nothing, and for
    /// arrays that are too short, inconsistent, not finite or of another version, which empty the function.
    ///
    /// The data of a solution must also evaluate: SetData refuses centre orders above 6 in u or in v, and centres
    /// whose order in u plus their order in v exceeds the highest constraint order stored with them (integer 5, from
    /// which GetContinuity comes); scale tables whose first two entries are not positive or whose others are negative;
    /// and values so large that evaluation could overflow within the function's reach. The reach is the set of points
    /// whose scaled coordinates (u and v times entry 1 of their scale tables) are at most 10 times the largest scaled
    /// centre coordinate in magnitude, or at most 10. Within it, what SetData accepts gives finite values through
    /// Eval, which never throws, and through EvalDerivative for iDu + iDv below GetContinuity(), which throws only as
    /// above, where a centre's order plus iDu or iDv exceeds 6: never below order 6. The check is safe rather than
    /// tight: it may refuse data whose values come within some tens of orders of magnitude of overflow within the
    /// reach, even where evaluation would stay finite.
    virtual bool SetData(int nInts, int nDoubles, const int* ints, const double* doubles) = 0;
    /// Writes the function, all but the polynomial-only flag, into two new arrays that the caller frees with delete[].
    /// Returns true.
    virtual bool GetData(int& nInts, int& nDoubles, int*& ints, double*& doubles) const = 0;

    /// Applies the linear part of the transformation to the function's values. Null counts as the identity.
    virtual void ApplyTransformation(const KIVMathTransformation* transformation) = 0;

    /// A new evaluator, with no reference, that answers values and derivatives up to order 2 from a tree of multipole
    /// expansions, in a time about logarithmic in the number of centres. Null for a negative or NaN tolerance.
    ///
    /// The tolerance sets the length of the expansions and is no error bound: the error grows with the
    /// coefficients. Derivatives, and functions through noisy data, can miss it a hundredfold; functions through tight
    /// clusters of noisy data by far more. Compare a few values with this function's.
    ///
    /// The evaluator holds a reference on this function, which must not change afterwards; make it from a Clone when
    /// this function belongs to a solver. It evaluates to zero when this function is unsolved or of an order outside
    /// 1 to 9. Its Reset, SetPolynomialOnly and ApplyTransformation do nothing, its SetData fails, its Clone is null,
    /// its GetData writes this function, and its CreateQuickFunction is null unless the tolerance is finer.
    virtual KIVMathPlateFunction* CreateQuickFunction(double tolerance) = 0;

protected:
    ~KIVMathPlateFunction() = default;
};

/// An empty function with no reference.
KIV_EXPORT KIVMathPlateFunction* CreateKIVMathPlateFunction();
