#pragma once

/// @file
/// Converts geometric continuity with a target into constraints on a displacement F.
///
/// Given the derivatives of a surface S and of a target T at a point, these functions constrain F at `uv` so that
/// S + F shares T's tangent plane (G1), its curvatures too (G2), or its third-order behaviour too (G3). The position
/// is the caller's to constrain. tolG1 is an angle in radians and tolG2 a curvature; `tolerances`, when not null,
/// receives how far each constraint may be missed within them.
///
/// The caller releases the arrays. Degenerate geometry never throws. Where a constraint would not be finite, none is
/// given: the result is null, or 1 for the functions that return a status. The same holds for a negative or NaN tolG1
/// or tolG2, whether tolerances are asked for or not: in the pinpoint forms and the free form of G1, which then leave
/// the tolerances untouched, and in the transverse form. No state is kept, so any thread may call.

#include "KIVIMathPlateLScalarCArray.h"
#include "KIVIMathPlateLXYZCArray.h"
#include "KIVMathPlateD1.h"
#include "KIVMathPlateD2.h"
#include "KIVMathPlateD3.h"

/// G1 in pinpoint form: two constraints, of orders (1,0) and (0,1), along the normal of S, and two tolerances.
///
/// With a `direction`, a unit vector, they are kept orthogonal to it. `refined` asks for the more careful tolerances.
/// Null, with the tolerances untouched, when a surface has no normal or the normals are nearly orthogonal.
KIV_EXPORT KIVIMathPlatePPCArray* CreatePPCArray(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                 const KIVMathPlateD1& d1T, const KIVMathVector* direction,
                                                 const double& tolG1, double* tolerances, unsigned char refined);

/// G2 in pinpoint form: those of G1, then the orders (2,0), (1,1) and (0,2), with room for five tolerances. Only the
/// first two when the parameters of S + F cannot be expressed in those of T.
KIV_EXPORT KIVIMathPlatePPCArray* CreatePPCArray(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                 const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                                                 const KIVMathPlateD2& d2T, const KIVMathVector* direction,
                                                 const double& tolG1, const double& tolG2, double* tolerances,
                                                 unsigned char refined);

/// G1 in pinpoint form, and G2 only along the transverse direction as one linear constraint; three tolerances.
///
/// What `ppcs` and `lxyz` hold on entry is released: pass nulls. Returns 0; or 1, with both null and the tolerances
/// (tolG1, tolG1, tolG2). Mode 0 scales tolG2 by the squared cosine between the normals of S and S + F; mode 1 shares
/// it between the first and second derivatives; any other mode allows the tangents a twentieth of tolG1 and the second
/// derivative what remains. In the last two, tolG1Floor is an angle below which the tangents are not tightened.
KIV_EXPORT int CreateTransverseConstraints(KIVIMathPlatePPCArray*& ppcs, KIVIMathPlateLXYZCArray*& lxyz,
                                           const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                           const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                                           const KIVMathPlateD2& d2T, const KIVMathVector& transverse, double tolG1,
                                           double tolG2, double* tolerances, double tolG1Floor, int mode,
                                           const KIVMathVector* direction);

/// G1 in free form: two constraints that fix only the components along the normal of T, or null when T has none. The
/// two tolerances are written in that case too, but not for a negative or NaN tolG1, which gives null. The last two
/// arguments have no effect.
KIV_EXPORT KIVIMathPlateLScalarCArray* CreateFreeGToCCArray(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                            const KIVMathPlateD1& d1T, const double& tolG1,
                                                            double* tolerances, double = 1, int = 0);

/// G2 in free form: G1 in pinpoint form, and three constraints on the second derivatives along the normal of T.
///
/// The weight scales the highest order: 1 reaches the target, 0 keeps S. Where the pinpoint form of G1 is impossible
/// its free form alone is given, or nothing when T has no normal, or S has none and the weight is not 1. `ppcs` and
/// `lscs` are overwritten, not released, and are null when they would be empty. Returns 0 in all these cases. The last
/// argument has no effect.
KIV_EXPORT int CreateFreeGToCCArray(KIVIMathPlatePPCArray*& ppcs, KIVIMathPlateLScalarCArray*& lscs,
                                    const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                                    const KIVMathPlateD2& d2S, const KIVMathPlateD2& d2T, double weight, int = 0);

/// G3 in free form: G2 in pinpoint form, and four constraints on the third derivatives along the normal of T.
/// Otherwise as for G2.
KIV_EXPORT int CreateFreeGToCCArray(KIVIMathPlatePPCArray*& ppcs, KIVIMathPlateLScalarCArray*& lscs,
                                    const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                                    const KIVMathPlateD2& d2S, const KIVMathPlateD2& d2T, const KIVMathPlateD3& d3S,
                                    const KIVMathPlateD3& d3T, double weight, int = 0);
