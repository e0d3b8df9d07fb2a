#pragma once

#include "KIVLissSamples.h"

#include <vector>

struct KIVLissKnot {
    double value;
    int mult;
};

/// Distinct knots, increasing.
using KIVLissKnots = std::vector<KIVLissKnot>;

// How a smoother places and thins out its candidate knots.
namespace kiv {

constexpr int kEvenKnots = 1;
constexpr int kKnotsByCurvature = 2;
constexpr int kKnotsByCurvatureAndSpacing = 3;

/// The fewest points that the knot filter ever asks of a span of a search.
constexpr int kMinPointsPerSpan = 5;

/// Keeps the two ends, and each knot that has more than minPoints parameters since the last one kept; the last interior
/// knot needs as many after it too.
KIVLissKnots FilterKnots(const KIVLissKnots& knots, std::span<const double> parameters, int minPoints);
/// The filter that asks of each span a quarter of its even share of the points.
KIVLissKnots FilterCrowdedKnots(const KIVLissKnots& knots, std::span<const double> parameters);

/// At most `count` simple knots, placed by one of the methods above, or else taken from the given ones.
KIVLissKnots GenerateKnots(int method, int count, const KIVLissKnots& given, const KIVLissSamples& samples, int degree);

/// Moves the first and last knot to the ends of a range, and drops the others unless they lie strictly inside it.
KIVLissKnots MoveEndKnots(const KIVLissKnots& knots, double start, double end);

/// Halves every span.
KIVLissKnots InsertMidpoints(const KIVLissKnots& knots, int degree);

/// The first knot, the interior ones at ever smaller strides, then the last.
std::vector<KIVLissKnot> OrderCoarseToFine(const KIVLissKnots& knots);

} // namespace kiv
