#pragma once

#include "KIVMathMarshPUMOption.h"
#include "KIVMathMarshSolver.h"
#include "KIVMathStream.h"

// A new solver belongs to the caller, who deletes it; it is null only when memory runs out. KIVMathMarshSolver.h and
// KIVMathMarshBasicSolver.h say how to use one.

/// The direct solver, which offers the whole interface and suits up to several thousand constraints.
///
/// It factorises one system for all of them: a sparse one for a compactly supported kernel without linear-XYZ
/// constraints, else a dense one, which takes 8 n^2 bytes. Both arguments may be null. With a transformation, distances
/// are measured between the transformed points. The solver IsAKindOf("KIVMathMarshSolverPriv").
KIV_EXPORT KIVMathMarshSolver* CreateKIVMathMarshSolver(const KIVSoftwareConfiguration* configuration,
                                                        const KIVMathTransformation* transformation);

/// The direct solver that KIVMathMarshSolver::Stream wrote, with its settings, loads and result.
///
/// A truncated or corrupt record still gives a solver, holding what could be read: ask the stream whether it IsFailed.
KIV_EXPORT KIVMathMarshSolver* CreateKIVMathMarshSolver(KIVMathStream& stream);

/// The partition-of-unity solver, for any number of constraints, in time and memory that grow linearly.
///
/// It splits space into overlapping boxes, solves each directly on one worker thread, and blends the local fits with C2
/// weights. All three components are interpolated; a solve fails, with its code, as soon as one box does. Far from the
/// constraints the result follows a coarse fit, or fades to 0 with a compact kernel or without the complement space.
/// A derivative constraint is met exactly where the lower derivatives and the value are constrained too. A linear
/// constraint is met exactly unless it shares a point with another one; an array in which the members of one constraint
/// differ in total order is DROPPED, with a trace, and so are entries that were never set.
///
/// The option is copied, and null means the defaults; the configuration may be null, and must outlive the solver.
/// SetPreFunc also activates the function. The scale of the first solve stays frozen until Init, which also forgets the
/// pre-function and the multiquadric constant (-666 when not set). A solve may append pinpoint arrays of its own to the
/// loaded ones. Clone, Stream, SolveTIAgain, ReplaceLoad, a symmetry plane, the saved targets and the queries on the
/// system's unknowns return 1; GetRadiusMax and GetConfusion return -1.
KIV_EXPORT KIVMathMarshSolver* CreateKIVMathMarshSolverPUM(const KIVSoftwareConfiguration* configuration,
                                                           const KIVMathMarshPUMOption* option);
