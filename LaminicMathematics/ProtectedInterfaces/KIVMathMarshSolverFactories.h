#pragma once

#include "KIVMathMarshPUMOption.h"
#include "KIVMathMarshSolver.h"
#include "KIVMathStream.h"

// A new solver belongs to the caller, who deletes it; it is null only when memory runs out, or when a record cannot be
// read. KIVMathMarshSolver.h and KIVMathMarshBasicSolver.h say how to use one.

/// The direct solver, which offers the whole interface and suits up to several thousand constraints.
///
/// It factorises one system for all of them: a sparse one for a compactly supported kernel without linear-XYZ
/// constraints, else a dense one, which takes 8 n^2 bytes. Both arguments may be null. With a transformation, distances
/// are measured between the transformed points. The solver IsAKindOf("KIVMathMarshSolverPriv").
KIV_EXPORT KIVMathMarshSolver* CreateKIVMathMarshSolver(const KIVSoftwareConfiguration* configuration,
                                                        const KIVMathTransformation* transformation);

/// The direct solver that KIVMathMarshSolver::Stream wrote, with its settings, loads and result.
///
/// A truncated or corrupt record gives null, and the stream IsFailed. The reader refuses what cannot hold or agree:
/// values of the wrong type, counts beyond the record or that disagree, flag bits that are never written, a kernel of
/// higher order than its function, a function's scale that is 0, negative, infinite or NaN, a support of Wendland's
/// kernel that CreateKIVMathMarshWedlandFunction refuses (below 2.2e-308, infinite or NaN), a multiquadric constant
/// that is negative or not finite, and functions nested more than 1,000 deep (as pre-function or as term of a sum). It
/// reads them without recursing. What Stream writes reads back, whatever the scales and supports of the solve: a
/// support of 1e30 or more too, which a solve at a kernel scale as large writes.
/// A CHANGED COEFFICIENT, POINT OR VALUE CANNOT BE DETECTED, nor a kernel's tag changed at order 0, where both kernels
/// record the same fields: the record carries no checksum, so a damaged one may read as another solver.
KIV_EXPORT KIVMathMarshSolver* CreateKIVMathMarshSolver(KIVMathStream& stream);

/// The fast-multipole solver, for up to hundreds of thousands of pinpoints, in memory that grows linearly.
///
/// It runs a preconditioned conjugate gradient without forming the matrix, and fits the X COMPONENT ONLY: y and z of
/// the result are 0. It succeeds when no pinpoint is off by more than the tolerance (absolute; 0.001 unless positive),
/// else returns 100; below about 1e-7 the iteration may stall. With more than 501 centres, the result has its fast
/// evaluation active within a quarter of the tolerance. Every kernel gets at least a constant term. The method suits
/// orders 1 and 2 and Wendland's kernel; with a caller's own global kernel or a metric each step takes a time of n^2.
///
/// One solver solves ONCE. A second solve, even after Init, returns 33, as do derivative or linear constraints, a
/// symmetry plane, Clone, Stream and the kept solution. SetMute does not silence the iteration's traces. The threads
/// share the matrix products and do not change the result. Configuration and transformation are as for the direct
/// solver, and this one too IsAKindOf("KIVMathMarshSolverPriv").
KIV_EXPORT KIVMathMarshSolver* CreateKIVMathMarshSolverFMM(const KIVSoftwareConfiguration* configuration,
                                                           double tolerance,
                                                           const KIVMathTransformation* transformation, int threads);

/// The partition-of-unity solver, for any number of constraints, in time and memory that grow linearly.
///
/// It splits space into overlapping boxes, solves each directly on one worker thread, and blends the local fits with C2
/// weights. All three components are interpolated; a solve fails, with its code, as soon as one box does. Far from the
/// constraints the result follows a coarse fit, or fades to 0 with a compact kernel or without the complement space.
/// A derivative constraint at a point that one box alone holds is met as well as that box's solve meets it. Where
/// several boxes hold the point, the derivatives of the weights enter the blend's derivative, times what the local fits
/// leave of the lower derivatives there, so each such constraint, pinpoint or equation of a linear one, is judged on
/// the blend as the direct solver judges its equations: a term of order k may miss by |coefficient| (1e-3 T_k +
/// 1e-12 (|the derivative reached| + |its target| + R^(1 - k) + V R^-k)), or the solve returns 100 with no result. R
/// is the distance from the centre of scaling to the farthest constraint point (or 1 / the frozen factor), and T_k the
/// largest, over the orders j, of R^(j - k) times the largest target of order j among the constraints of the boxes that
/// hold the point: pinpoints and members of linear constraints, their targets without the identity or the pre-function,
/// a value counted by its distance from the mean of that box's values, so that a translation of the values changes
/// nothing. The rounding floor counts, in V, the largest value itself among those constraints: the weights carry the
/// local fits' values into the blend's derivatives, with their rounding, which a translation does change. Pinpoints of
/// equal orders within the merge distance count as one, met in their mean, as the local solves fold them: every box
/// merges within one distance, the tolerance or the direct solver's floor for the whole cloud, which counts a factor
/// that the caller froze as it counts a kernel scale below 1. Hermite data,
/// whose values and slopes are pinned at the same points, pass with room to spare: there the weights add next to
/// nothing. Value constraints are met by every local fit, and pass. A linear constraint is met exactly unless it shares
/// a point with another one; an array in which the members of one constraint differ in total order is DROPPED, with a
/// trace. An entry never set, of any array, is refused with 666 before solving, as the direct solver refuses it.
///
/// The option is copied, and null means the defaults; the configuration may be null, and must outlive the solver.
/// SetPreFunc also activates the function. The scale of the first solve stays frozen until Init, which also forgets the
/// pre-function and the multiquadric constant (-666 when not set). A solve may append pinpoint arrays of its own to the
/// loaded ones. Clone, Stream, SolveTIAgain, ReplaceLoad, a symmetry plane, the saved targets and the queries on the
/// system's unknowns return 1; GetRadiusMax and GetConfusion return -1.
KIV_EXPORT KIVMathMarshSolver* CreateKIVMathMarshSolverPUM(const KIVSoftwareConfiguration* configuration,
                                                           const KIVMathMarshPUMOption* option);
