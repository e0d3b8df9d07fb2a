#pragma once

#include "KIVMathInterval.h"
#include "KIVMathMarshExternFunction.h"
#include "KIVMathMarshFunction.h"
#include "KIVMathMarshMetric.h"
#include "KIVMathStructuralConstraint.h"

class KIVMathDebugFactory;

/// Approximates a value given at many scattered points by a sum of radial-basis functions, coarse to fine.
///
/// The value is carried in x: for a point P with target Q, the result F aims at F(P).x = Q.x - P.x. Give Q the y and z
/// of P. The first level fits a smooth function through points that are one radius apart, each averaged with its close
/// neighbours. Every further level shrinks the radius by 0.39, adds points, the worst fitted first, and corrects what
/// is left with a compactly supported kernel. Refinement ends once at most 0.1 % of the points are off by more than the
/// tolerance, when all points are in use, or at the last level. The tolerance is thus an aim and no guarantee, and the
/// points in use are taken as met: evaluate the result where a bound matters.
///
/// Call SetData, any setters, Run, then GetResult. The owner deletes the operator. One object serves one thread at a
/// time. Operations that return an int give 0 on success unless they say otherwise.
class KIV_EXPORT KIVApproxMarshMultiRes {
public:
    /// The resolution is the smallest length that matters. Null when memory runs out.
    static KIVApproxMarshMultiRes* CreateApproxMarshMultiRes(double resolution);

    virtual ~KIVApproxMarshMultiRes() = default;

    /// TAKES OVER the three arrays, which come from new[], and frees them when they are replaced or the operator dies.
    ///
    /// The radius is the spacing of the first level: at least the resolution, and enlarged by Run when it leaves more
    /// points than SetDensityFirstLevel allows. A positive resolution replaces the operator's. The first `nMandatory`
    /// points join the first level whatever their spacing. The structural constraints, which may be null, are thinned
    /// out along with the points: one within the radius of a point or of another constraint may be left out. Returns
    /// 666, and takes nothing over, for a negative count, or when points or targets are null and there is no
    /// constraint.
    virtual int SetData(const KIVMathPoint* points, const KIVMathPoint* targets, int n, double radius,
                        double resolution, const KIVMathStructuralConstraint* constraints, int nConstraints,
                        int nMandatory) = 0;

    /// Starts afresh each time. Returns 0, 110 when interrupted, 666 for missing or non-finite data, a radius that is
    /// not positive, a cloud whose diameter's square is below the normal range of double (a diameter below 1.5e-154),
    /// where the squared distances by which the levels choose their points lose their digits, or exhausted memory, or
    /// the code of a level's solver (see KIVMathMarshBasicSolver). A radius far below the cloud's size is widened.
    virtual int Run() = 0;

    /// The sum of the levels that the last Run solved, even if a later one failed; null when there is none.
    /// The operator holds the reference until its next Run: AddRef the function to keep it longer. For speed, Evaluate
    /// may differ from the exact sum by a third of the tolerance.
    virtual KIVMathMarshFunction* GetResult() = 0;

    /// The point, from 0, that is fitted worst among those not in use; -1 when no residual has been computed.
    virtual int GetIndexOfResiduMax() = 0;

    /// The tolerance on the value: 10 times the creation's resolution by default, and 0.001 unless positive.
    virtual int SetTolAbsolute(double tolerance) = 0;
    virtual double GetTolAbsolute() const = 0;
    /// 4 by default. The first level is always run.
    virtual void SetMaxLevel(short level) = 0;
    /// The order of the first level's kernel (see KIVMathMarshBasicSolver::SolveTI), 2 by default. Up to 2, levels of
    /// more than 1500 points go to the fast-multipole solver unless there are structural constraints. All others are
    /// solved directly, which suits some thousands of points: UsePUM for more.
    virtual void SetOrderForSolve(short order) = 0;
    /// How many points the first level may have, from 0 (3591) over the default 1 (11,685) to 6 (3.3 million); else
    /// 999. KIVImplicit_ForceDensityFirstLevel in the environment changes the default, and KIVImplicit_ScaleMaxDim
    /// overrides any choice with that many times 2850.
    virtual int SetDensityFirstLevel(int density) = 0;
    /// The multiquadric constant of the first level, when positive. Returns 1, unlike its neighbours.
    virtual int SetCCFactor(double constant) = 0;

    /// With both positive, each value is first averaged over that radius, and moves by at most that deviation.
    virtual void SetRadiusSmoothing(double radius) = 0;
    virtual void SetAuthorisedValueDeviationForSmoothing(double deviation) = 0;
    virtual double GetAuthorisedValueDeviationForSmoothing() const = 0;

    /// A known part of the result, such as a discontinuity: the levels fit what it leaves. The operator takes a
    /// reference, and the result holds a Clone. Null changes nothing.
    virtual void SetJump(KIVMathMarshFunction* jump) = 0;
    /// The kernel of the first level, on which the operator takes a reference, and the scale to solve at. Another scale
    /// than 1 makes that level the only one. Returns 33 when a kernel is set already.
    virtual int SetExternalKernel(KIVMathMarshExternFunction* kernel, double scale) = 0;
    /// Divides the scale at which an external kernel and the later levels are solved. 1 by default.
    virtual void SetAnisotropyScale(double scale) = 0;
    /// The solvers' metric, on which the operator takes a reference. Turns UsePUM off. 33 when one is set already.
    virtual int SetMetric(KIVMathMarshMetric* metric) = 0;
    /// Handed to every level's KIVMathMarshSolver::FreezeScale: `radius` is the factor that multiplies lengths. Returns
    /// 666, and keeps what was frozen, for what that refuses.
    virtual int FreezeScale(const KIVMathPoint& centre, double radius) = 0;

    /// Solves every level by partition of unity when there are more than 2000 points and constraints, or more than 1000
    /// constraints. On by default when KIVImplicit_UsePUM is in the environment. Returns 33 with a metric.
    virtual int UsePUM(bool use) = 0;
    virtual bool GetUsePUM() const = 0;
    /// Whether a level that the fast-multipole solver fails is tried again directly.
    virtual void SetRetryIsAllowed(unsigned char allowed) = 0;
    /// For the fast-multipole solver; 0, the default, and 1 mean the caller's thread alone.
    virtual void SetNbMaxThreads(int count) = 0;
    virtual int GetNbMaxThreads() const = 0;

    /// Run takes up the fractions `start` to `end` of a progress bar, 0 to 1 for all of it. The callback, which may be
    /// null, is given the percentage reached and 100, and returns non-zero to stop. A partition-of-unity solve does not
    /// call it.
    virtual int SetProgressBarFunction(unsigned char (*callback)(int reached, int total), double start, double end) = 0;

    /// These are only stored, and take no part in Run. The pointers stay the caller's.
    virtual int SetTolRelative(double tolerance) = 0;
    virtual double GetTolRelative() const = 0;
    virtual int SetInterval(KIVMathInterval& interval) = 0;
    virtual void SetAnisotropy(KIVMathTransformation* anisotropy) = 0;
    virtual void SetDebugFactory(KIVMathDebugFactory* factory) = 0;
    /// Always 0.
    virtual double GetDeltaSmooth() const = 0;
};
