#pragma once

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
