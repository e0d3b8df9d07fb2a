#pragma once

#include "KIVIMathMarshLSCArray.h"
#include "KIVMathMarshBasicSolver.h"
#include "KIVMathMarshExternFunction.h"
#include "KIVMathMarshSolvingFunction.h"
#include "KIVMathPlane.h"
#include "KIVRawColl.h"

class KIVMathDebugFactory;
class KIVMathStream;

/// The full interface of the Marsh solvers; see KIVMathMarshBasicSolver for the calling order, units and codes.
///
/// The comments describe the direct solver. The factories of the other solvers say what those leave out.
class KIV_EXPORT KIVMathMarshSolver : public KIVMathMarshBasicSolver {
public:
    using KIVMathMarshBasicSolver::Load;
    using KIVMathMarshBasicSolver::SolveTI;

    /// A new solver, the caller's, with the same settings and result. It shares the loaded arrays.
    virtual int Clone(KIVMathMarshSolver*& copy) const = 0;
    /// Whether the object is of the named class or derives from it.
    virtual unsigned char IsAKindOf(const char* className) const = 0;

    /// Linear-scalar constraints couple the three components, which makes the system three times as large. When
    /// it is singular and also sparse, the solve returns 33 in place of 100.
    virtual void Load(KIVIMathMarshLSCArray* constraints) = 0;
    /// Puts another pinpoint array in the place of a loaded one; 666 when that is not loaded.
    virtual int ReplaceLoad(KIVIMathMarshPPCArray* loaded, KIVIMathMarshPPCArray* replacement) = 0;

    /// Makes the result symmetric: F(mirror p) = mirror F(p). The plane is copied; null or Init removes it.
    ///
    /// A pinpoint merges with the mirror image of another. What symmetry decides is not asked of the solve: a pinpoint
    /// on the plane moves only within it, and a difference between mirror images is only across it. The solve returns
    /// 33 with linear-scalar constraints, with a metric or a transformation that is no translation, and with derivative
    /// constraints unless the plane's normal is along z.
    virtual int LoadSymPlane(const KIVMathPlane* plane) = 0;

    /// Remembers the values of all loaded pinpoints and members.
    virtual int SaveTarget() = 0;
    /// Overwrites them, in the loaded arrays, with those of the identity.
    virtual int RazTarget() = 0;
    /// Writes the remembered ones back; 101 when none were saved or their number has changed.
    virtual int RestoreTarget() = 0;

    /// Silences the traces that are not failures.
    virtual void SetMute(unsigned char mute) = 0;
    /// TooPunctualLoad answers true above 2900 times this many loads. 1 by default.
    virtual int SetScaleMaxDim(double factor) = 0;
    /// Overrides the constant C of the kernels that go by order. Not negative.
    virtual int SetMultiQuadC(double constant) = 0;

    /// While active, the solve fits only what this function leaves: p + pre(p) + F(p) meets the constraints, and the
    /// result is F alone. The solver takes a reference. Activation is a separate step.
    virtual int SetPreFunc(KIVMathMarshFunction* function) = 0;
    virtual int ActivatePreFunc(unsigned char active) = 0;

    /// Solves with the given kernel, on which it takes a reference. The farthest point is scaled to distance `scale`.
    /// The tolerance is a merge distance in those scaled units, and never below 1e-12 x min(1, scale) there: up to a
    /// scale of 1 that floor is 1e-12 of the farthest point's distance, the rounding of the cloud, and above it 1e-12.
    /// Returns 666, before solving, when the squared distances between the scaled points could overflow, or when the
    /// square of their diameter in scaled units is below the normal range of double, where squared distances lose
    /// their digits or vanish (as with a scale below about 1e-154).
    virtual int SolveTI(KIVMathMarshExternFunction* kernel, double scale, double tolerance) = 0;

    /// Scales lengths about this centre by this FACTOR (times SolveTI's scale) instead of fitting the loaded points.
    /// A factor that is not positive, or NaN, lifts that. Returns 666, and keeps the scale as it was, for an infinite
    /// factor or for a positive one with a centre that is not finite. The merge floor counts the factor as it counts a
    /// scale below 1: it is 1e-12 x min(1, scale x factor x R) in scaled units, R being the farthest point's distance
    /// from the centre, and so at most 1e-12 R in the caller's. A solve in which that floor alone merged points across
    /// the whole diameter, about a centre some 1e12 diameters away, returns 666.
    virtual int FreezeScale(const KIVMathPoint& centre, double factor) = 0;

    /// Whether the next solves keep their solution and second member for the two following queries.
    virtual int KeepSolAndSecMember(int keep) = 0;
    /// Hands over, once, the kept kernel unknowns and second member: `size` values each, by component. `polySize` is
    /// the number of polynomial unknowns left out of each system. The arrays are the caller's, null or from new[]; they
    /// are replaced unless `capacity` points to the size needed, which it then receives.
    virtual int GetSolAndSecMember(double*& solution, double*& secondMember, int& size, int& polySize,
                                   int* capacity) = 0;
    /// Replaces the caller's array (null or from new[]) by the kept polynomial coefficients, in scaled coordinates: an
    /// x, y, z triple per term, or one block per component with linear-scalar constraints. The terms x^i y^j z^k are
    /// ordered by i, then j, then k.
    virtual int GetPolyPart(double*& coefficients, int& size) = 0;
    /// No solver weighs its polynomial terms: returns 33.
    virtual int GetPolyWeight(double*& weights, int& size, double parameter) const = 0;

    /// The same object as GetResult.
    virtual const KIVMathMarshSolvingFunction* GetFunction() const = 0;
    virtual const KIVMathMarshFunction* GetPreFunc() const = 0;
    virtual unsigned char IsActivatePreFunc() const = 0;

    /// The distance from the centre of scaling to the farthest centre of the result; 0 unless done.
    virtual double GetRadiusMax() const = 0;
    /// The largest error that the last solve left in one equation of its system.
    virtual double GetResidu() const = 0;
    /// An estimate from below of the condition number of the last system. 0 before a solve, below code level 9 and with
    /// linear-scalar constraints.
    virtual double GetCondNumberMinorant() const = 0;
    /// Whether the last solve had linear-scalar constraints.
    virtual unsigned char IsContainLSC() const = 0;
    /// Appends the points that the last solve merged into earlier ones. 666 until this very object has solved.
    virtual int GetConfusedCenter(KIVListValKIVMathPoint& points) const = 0;
    /// The merge distance that the last solve used, its floor included, in the caller's units; 0 unless done. That is
    /// max(tolerance, 1e-12 x min(1, scale)) over GetFunction()->GetScale(), and with a frozen scale, the scale in that
    /// floor is the farthest point's distance from the frozen centre in scaled units.
    virtual double GetConfusion() const = 0;
    /// The constant that was set, else that of the last solve, else 0.
    virtual double GetMultiQuadC() const = 0;
    /// Whether the constraints of the last solve left some of the polynomial part open.
    virtual unsigned char IsUnderConstrained() const = 0;

    /// Draws the loaded pinpoints. Returns the number drawn, or 1 without a factory.
    virtual int DisplayPPCA(KIVMathDebugFactory* factory) const = 0;
    /// The position of a loaded pinpoint array, from 1, or 0.
    virtual int LocatePPCA(KIVIMathMarshPPCArray* array) const = 0;
    /// The pinpoint array at such a position, or null. No reference is added.
    virtual KIVIMathMarshPPCArray* GetPPCA(int position) = 0;

    /// False with linear constraints, with a kernel or a pre-function of the caller's own, or with functions nested
    /// more than 1,000 deep, which no record holds.
    virtual unsigned char IsStreamable() const = 0;
    /// Appends the settings, loads and result. Returns 1, and writes nothing, when the solver is not streamable or an
    /// array is empty or incomplete.
    virtual int Stream(KIVMathStream& stream) const = 0;

    virtual void SetDebugFactory(KIVMathDebugFactory* factory) = 0;
};
