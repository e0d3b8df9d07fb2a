/*
 * Builds, thins and orders the candidate knots of a spline search. Knots are generated evenly, by
 * the shape of the first set, or from given values, and then filtered so that spans keep enough
 * parameters. Refinement halves the spans, and the coarse-to-fine order lets a search use any
 * leading part of the list as a roughly even selection. The filters count parameters in one
 * forward pass, so both knots and parameters must be increasing.
 */
#include "KIVLissKnots.h"

#include "KIVMathFunctionX.h"

namespace {

constexpr double kMinChord = 1e-9;
constexpr double kMinSine = 1e-7; // a sine taken from a cosine that rounding keeps from 1 reaches 3e-8
constexpr int kMinMeasureSamples = 100;
constexpr double kSpacingShare = 0.75;
constexpr int kMinPointsPerGeneratedSpan = 2;

// The count must be at least 2, as the step divides by count - 1. From 0 to 1 with count 5 the
// values are 0, 0.25, 0.5, 0.75 and 1.
std::vector<double> EvenlySpaced(double start, double end, int count) {
    std::vector<double> values(count);
    for (int k = 0; k < count; ++k) values[k] = start + (end - start) * k / (count - 1);
    // Rounding could leave the last value beside the end, and later comparisons need it exact.
    values.back() = end;
    return values;
}

/// The shape of the first set at its interior points, but for those too close to a neighbour.
struct Shape {
    explicit Shape(const KIVLissSamples& samples) {
        for (int point = samples.first + 1; point < samples.last; ++point) {
            const KIVMathVector before = samples.Point(1, point) - samples.Point(1, point - 1);
            const KIVMathVector after = samples.Point(1, point + 1) - samples.Point(1, point);
            const double product = before.Norm() * after.Norm(), longChord = (before + after).Norm();
            // Coinciding points would make the divisions below divide by almost zero, so the
            // arrays may hold fewer entries than there are interior points.
            if (product <= kMinChord || longChord <= kMinChord) continue;
            const double sine = std::sin(std::acos(std::clamp(before.Dot(after) / product, -1.0, 1.0)));
            parameters.push_back(samples.parameters[point - 1]);
            // For (0,0), (1,0), (1,1) the sine is 1 and the long chord 1.414, which gives 1.414,
            // the inverse of the radius 0.707.
            curvatures.push_back(sine < kMinSine ? 0 : 2 * sine / longChord); // of the circle through the three points
            spacings.push_back(before.Norm());
        }
    }

    std::vector<double> parameters;
    std::vector<double> curvatures;
    std::vector<double> spacings;
};

/// Knots that share out the integral of a measure of the shape evenly; even knots when that is zero.
std::vector<double> PlaceByShape(const KIVLissSamples& samples, int count, double spacingShare) {
    const Shape shape(samples);
    const auto curvature = KIVMathFunctionX::CreateCubicInterpolation(shape.parameters, shape.curvatures);
    const auto spacing = KIVMathFunctionX::CreateCubicInterpolation(shape.parameters, shape.spacings);

    const double start = samples.Parameters().front(), end = samples.Parameters().back();
    const auto t = EvenlySpaced(start, end, std::max(kMinMeasureSamples, static_cast<int>(shape.parameters.size())));
    std::vector<double> integral(t.size());
    for (std::size_t k = 1; k < t.size(); ++k) {
        const double measure =
            spacingShare * std::abs(spacing->Eval(t[k])) + (1 - spacingShare) * std::abs(curvature->Eval(t[k]));
        integral[k] = integral[k - 1] + (t[k] - t[k - 1]) * measure;
    }

    std::vector<double> knots = EvenlySpaced(start, end, count);
    // Written as a negation so that a NaN integral also yields even knots.
    if (!(integral.back() > 0)) return knots;
    for (int j = 1; j < count - 1; ++j) {
        // Finds the first sample whose integral exceeds the knot's share; with count 5, knot 1
        // aims at a quarter of the total. Ending the range one early keeps the index valid. A
        // steep step can give two knots the same value, and the filter in GenerateKnots then drops
        // the second.
        const auto reached = std::upper_bound(integral.begin(), integral.end() - 1, integral.back() * j / (count - 1));
        knots[j] = t[reached - integral.begin()];
    }
    return knots;
}

std::vector<double> PlaceKnots(int method, int count, const KIVLissKnots& given, const KIVLissSamples& samples) {
    switch (method) {
    case kiv::kEvenKnots: return EvenlySpaced(samples.Parameters().front(), samples.Parameters().back(), count);
    case kiv::kKnotsByCurvature: return PlaceByShape(samples, count, 0);
    case kiv::kKnotsByCurvatureAndSpacing: return PlaceByShape(samples, count, kSpacingShare);
    }
    // Other methods reuse the given values, whatever the count, and lose their multiplicities.
    std::vector<double> values;
    for (const KIVLissKnot& knot : given) values.push_back(knot.value);
    return values;
}

} // namespace

// Take parameters 0, 1, ..., 10, knots 0, 2.5, 5, 7.5, 10 and minPoints 3. Knot 2.5 has 3
// parameters below it and goes; 5 has 5 and stays; 7.5 counts 8 - 5 + 1 = 4 but has only 3 after
// it, so it goes too. What remains is 0, 5, 10.
KIVLissKnots kiv::FilterKnots(const KIVLissKnots& knots, std::span<const double> parameters, int minPoints) {
    if (knots.size() <= 2) return knots;
    const int nbPoints = static_cast<int>(parameters.size());
    KIVLissKnots kept = {knots.front()};
    int keptPosition = 1, nbBelow = 1;
    for (std::size_t k = 1; k + 1 < knots.size() && knots[k].value < knots.back().value; ++k) {
        while (nbBelow < nbPoints && parameters[nbBelow] < knots[k].value) ++nbBelow;
        const bool isLastInterior = k + 2 == knots.size();
        if (nbBelow - keptPosition + 1 <= minPoints || (isLastInterior && nbPoints - nbBelow <= minPoints)) continue;
        kept.push_back(knots[k]);
        keptPosition = nbBelow;
    }
    kept.push_back(knots.back());
    return kept;
}

KIVLissKnots kiv::FilterCrowdedKnots(const KIVLissKnots& knots, std::span<const double> parameters) {
    // Needs at least two knots, or the division is by zero. With 100 points and 4 spans the share
    // is 100 / 16 = 6; with 20 points it is 1, and the minimum of 5 applies.
    const auto quarterShare = static_cast<int>(parameters.size() / (4 * (knots.size() - 1)));
    return FilterKnots(knots, parameters, std::max(quarterShare, kMinPointsPerSpan));
}

KIVLissKnots kiv::GenerateKnots(int method, int count, const KIVLissKnots& given, const KIVLissSamples& samples,
                                int degree) {
    KIVLissKnots knots;
    for (const double value : PlaceKnots(method, count, given, samples)) knots.push_back({value, 1});
    if (!knots.empty()) knots.front().mult = knots.back().mult = degree + 1;
    return FilterKnots(knots, samples.Parameters(), kMinPointsPerGeneratedSpan);
}

KIVLissKnots kiv::MoveEndKnots(const KIVLissKnots& knots, double start, double end) {
    KIVLissKnots moved = {{start, knots.front().mult}};
    // The strict comparisons keep the knots distinct: moving 0, 1, 2, 3 to [0.5, 2] gives 0.5, 1,
    // 2. At least two knots are needed.
    std::copy_if(knots.begin() + 1, knots.end() - 1, std::back_inserter(moved),
                 [&](const KIVLissKnot& knot) { return start < knot.value && knot.value < end; });
    moved.push_back({end, knots.back().mult});
    return moved;
}

KIVLissKnots kiv::InsertMidpoints(const KIVLissKnots& knots, int degree) {
    KIVLissKnots refined = {knots.front()};
    for (std::size_t k = 1; k < knots.size(); ++k) {
        const KIVLissKnot &start = knots[k - 1], &end = knots[k];
        // In a single span both neighbours are end knots of full multiplicity, so their minimum
        // would break the curve there; degree 5 gives 2 instead.
        const int mult = knots.size() == 2 ? std::max(degree - 3, 1) : std::min(start.mult, end.mult);
        refined.push_back({(start.value + end.value) * 0.5, mult});
        refined.push_back(end);
    }
    return refined;
}

std::vector<KIVLissKnot> kiv::OrderCoarseToFine(const KIVLissKnots& knots) {
    std::vector<KIVLissKnot> ordered = {knots.front()};
    std::vector<bool> isTaken(knots.size());
    // Five knots numbered 0 to 4 come out as 0, 2, 1, 3, 4: stride 2 takes the middle, and stride
    // 1 the rest.
    for (std::size_t stride = knots.size() / 2; stride >= 1; stride /= 2)
        for (std::size_t k = stride; k + 1 < knots.size(); k += stride) {
            if (!isTaken[k]) ordered.push_back(knots[k]);
            isTaken[k] = true;
        }
    ordered.push_back(knots.back());
    return ordered;
}
