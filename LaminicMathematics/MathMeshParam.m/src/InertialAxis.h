#pragma once

#include "KIVMathPoint2D.h"

#include <span>

/// Turns a mesh of the plane about the origin until its axis of larger inertia lies along u, then further to make its
/// box small: by OptimBoxArea when `optimiseArea` is set, else by RotateToMinBoxArea. A mesh too small to have axes
/// stays as it is.
void Rotate2DPointsToInertialAxisBis(std::span<KIVMathPoint2D> uv, std::span<const int> triangles, bool optimiseArea);

/// Turns the points by up to 45 degrees either way, by a golden-section search for the smallest box, provided that it
/// gains 0.01 % on their present box area. Returns 0, or 1 after a report.
int OptimBoxArea(std::span<KIVMathPoint2D> uv, double area);

/// Turns the points in steps of 2 degrees for as long as their box gets smaller than its present area.
void RotateToMinBoxArea(std::span<KIVMathPoint2D> uv, double area);
