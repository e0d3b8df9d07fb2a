#pragma once

#include "KIVIMathPlateLScalarCArray.h"
#include "KIVIMathPlateLXYZCArray.h"
#include "KIVMathPlateFunction.h"

/// Finds the plate function that meets pinpoint and linear constraints, by generalised Hermite interpolation with a
/// polyharmonic kernel. The system is dense: memory grows with the square of the number of constraints, time with its
/// cube.
///
/// Call Load for each array, SolveTI, IsDone, then GetFunction. The solver takes no reference on the arrays: keep them
/// alive until RemoveAll or its removal. One solver serves one thread at a time; distinct solvers are independent.
class KIV_EXPORT KIVMathPlateSolver {
public:
    /// Adds the array to those already loaded and discards the solution. Null is ignored.
    virtual void Load(KIVIMathPlateLScalarCArray* array) = 0;
    virtual void Load(KIVIMathPlateLXYZCArray* array) = 0;
    virtual void Load(KIVIMathPlatePPCArray* array) = 0;

    /// Solves for a function of the given order, 2 to 9; order 2 is the thin plate.
    ///
    /// The box of the points is scaled to a rectangle `ratio` times as long in v as in u, with a ratio from 1e-6 to
    /// 1e6. It is not moved: keep it within a few widths of the origin, or high orders lose accuracy.
    ///
    /// IsDone is false for arguments out of range, for constraints that are missing or not finite or that leave the
    /// constant term free, and when the solution misses them by more than about a thousandth of the largest value, as
    /// with contradictory ones, or close and noisy ones at a high order.
    ///
    /// When memory runs out, which a few tens of thousands of constraints can do, nothing is thrown: IsDone is false,
    /// one report with code 666 is traced, what the system took is freed, and the solver stays usable, its arrays
    /// loaded. SolveTIAgain does the same.
    ///
    /// Throws KIVMathInputError 0x20007 for a derivative order outside 0 to 9, and when the orders in u, or in v, at
    /// two points add up to 7. A linear constraint that lacks its pinpoint array or its coefficients, or whose columns
    /// do not match its pinpoint array, is a failed assertion (KIVError).
    virtual void SolveTI(int order, double ratio) = 0;

    /// Solves again, with the same order and scaling, when the last solve succeeded and a loaded pinpoint array has
    /// changed since. If only SetValue was called and no linear array is loaded, the factorisation is reused.
    /// Changes inside linear arrays are not noticed: call SolveTI.
    virtual void SolveTIAgain() = 0;

    /// Whether the last solve succeeded. Also true after RemoveAll.
    virtual bool IsDone() const = 0;

    /// Forgets the arrays and empties the function.
    virtual void RemoveAll() = 0;

    /// The solver's own function, which each solve overwrites and which ends with the solver: Clone it to keep it.
    virtual KIVMathPlateFunction* GetFunction() = 0;

    /// The box of the points of all loaded constraints, at least 0.001 wide each way.
    virtual void GetUVBox(double& uMin, double& uMax, double& vMin, double& vMax) const = 0;

    /// The number of pinpoint constraints loaded, those inside linear constraints included.
    virtual int GetNumberOfConstraints() const = 0;

protected:
    ~KIVMathPlateSolver() = default;
};

/// A new solver, which the caller gives to RemoveKIVMathPlateSolver.
KIV_EXPORT KIVMathPlateSolver* CreateKIVMathPlateSolver();
/// Destroys a solver. Null is ignored.
KIV_EXPORT void RemoveKIVMathPlateSolver(const KIVMathPlateSolver* solver);
