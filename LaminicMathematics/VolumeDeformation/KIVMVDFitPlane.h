#pragma once

#include "KIVMVDPoint.h"
#include "KIVMathPlane.h"

/// The least-squares plane, through the mean of the points. Its normal is z when there are fewer than four points, or
/// when they lie on a line: their variance across it is at most 1e-6.
KIVMathPlane FitPlane(const KIVMVDPoints& points);
