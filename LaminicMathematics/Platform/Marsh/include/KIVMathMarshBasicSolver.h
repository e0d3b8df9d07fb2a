#pragma once

#include "KIVIMathMarshLXYZCArray.h"
#include "KIVMathMarshFunction.h"

class KIVSoftwareConfiguration;

/// Radial-basis interpolation in 3-D space: finds the smoothest F such that p + F(p) meets the loaded constraints.
///
/// Call the setters, Load once or more, SolveTI, then GetResult; Init starts again. The owner deletes the solver. One
/// object serves one thread at a time. Operations that return an int give 0 on success, else 1 (a sparse system with no
/// coefficient at all, as when a compact kernel's support vanishes to rounding in the scaled frame), 33 (case not
/// supported), 100 (singular system: repeated, contradictory or crowded constraints), 101 (call out of order), 110
/// (interrupted) or 666 (missing, non-finite or incoherent input, or exhausted memory). A solve succeeds only if it
/// meets every equation to 1e-3 of the largest prescribed displacement; a sound system meets them to rounding.
///
/// The solver works on points that are centred and scaled so that the farthest is at distance 1. The merge distance,
/// a kernel's support and the multiquadric constant are in those units.
class KIV_EXPORT KIVMathMarshBasicSolver {
public:
    virtual ~KIVMathMarshBasicSolver() = default;

    /// The code level (15 by default) and the kernel level (2) select older numerical behaviour: there is no sparse
    /// system below code level 9. Set them before the first solve.
    virtual int SetLevel(short codeLevel) = 0;
    virtual int SetKernelLevel(short kernelLevel) = 0;

    /// The solver takes a reference of its own, and reads the array at each solve. Null is ignored.
    virtual void Load(KIVIMathMarshLXYZCArray* constraints) = 0;
    virtual void Load(KIVIMathMarshPPCArray* constraints) = 0;

    /// Solves with the kernel of the given order, at most 6; polynomials of a lower degree are reproduced exactly. From
    /// 7 to 20 there is no factorisation, and the solve returns 100; above 20 it returns 33. A negative order counts as
    /// 0.
    ///
    /// With q = r^2 + C^2, the kernel is q^(-1/2) at order 0 and q^(1/2) at order 1, where C is 0.01; from order 2 it
    /// is q^(order - 3/2), where C is 0 unless a derivative constraint exceeds order - 2. The tolerance is a MERGE
    /// DISTANCE: pinpoints of equal orders within it become the first of them, with their mean displacement. It is
    /// never below 1e-12, as points that close differ by rounding alone. Flat or too few points are no failure: the
    /// polynomial part then has no slope in the directions that they leave open. Flat means to about 1e-10 of the
    /// width. Points that are only nearly flat, such as a tilted plane rounded to single precision, are met, but from
    /// order 2 their scatter sets a steep slope off the plane: use order 1 there. Tight clusters are safest at order 2;
    /// with the others, merge them or expect 100.
    virtual int SolveTI(int order, double tolerance) = 0;

    /// Repeats the last solve on the arrays as they are now. When only values changed, it reuses the factorisation
    /// unless told to `refactorise`.
    virtual int SolveTIAgain(unsigned char refactorise) = 0;

    /// Whether the last solve succeeded.
    virtual unsigned char IsDone() const = 0;

    /// Forgets loads and results, and keeps the settings.
    virtual void Init() = 0;

    /// Null unless done. The solver holds the reference until its next solve, Init or deletion: AddRef or Clone the
    /// function to keep it longer.
    virtual const KIVMathMarshFunction* GetResult() const = 0;

    /// The number of pinpoints and of members of linear constraints.
    virtual int NumberOfPunctualLoad() const = 0;
    /// Whether that is more than this kind of solver suits. It is only advice: a solve is still attempted.
    virtual unsigned char TooPunctualLoad() const = 0;

    /// The sum of weight x prescribed displacement: how much the result bends, in scaled units.
    virtual double GetEnergy() const = 0;
};

/// A solver that always factorises a dense system. The configuration may be null. Null when memory runs out.
KIV_EXPORT KIVMathMarshBasicSolver* KIVCreateMathMarshBasicSolver(const KIVSoftwareConfiguration* configuration);
