#pragma once

#include "KIVMathPoint.h"
#include "KIVMathPoint2D.h"

// The names under which the B-spline and plate routines know the points and vectors.
using KIVgp_Pnt = KIVMathPoint;
using KIVgp_Vec = KIVMathVector;
using KIVgp_XYZ = KIVMathVector;
using KIVgp_Pnt2d = KIVMathPoint2D;
using KIVgp_Vec2d = KIVMathVector2D;
using KIVgp_XY = KIVMathPoint2D;
