// The estimates that take the plane's normal from tangents or from surface normals.
#include "KIVBuildAveragePlaneImp.h"

#include "Inertia.h"
#include "KIVMathMinimizeRN.h"
#include "KIVPlaneByNormaleFunction.h"
#include "KIVPlaneByTangenteFunction.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// From this mode on, GroupTangents sums the tangents of a group and FromTangents uses the caller's
// angle. Below it, the first tangent stands for its group and the angle is kSameTangentAngle.
constexpr int kMergingMode = 2;
// A shorter tangent is taken to have no direction worth grouping.
constexpr double kMinTangentLength = 1e-9;
constexpr int kTangentExponent = 3;
constexpr double kUnitLengthWeight = 1000;
// Points found with a length between 0.9 and 1.1 are near enough to a unit vector to be accepted.
constexpr double kMaxLengthError = 0.1;
constexpr int kMaxPasses = 10;
constexpr int kMaxNormalExponent = 8;

// In degrees.
constexpr double kSameTangentAngle = 0.1;
constexpr double kSameNormalAngle = 0.5;
// When the normals lie this close to their mean, FromNormals skips the search for candidate
// directions.
constexpr double kNarrowConeAngle = 10;

using Coordinates = std::array<double, 3>;

double Degrees(const KIVMathVector& a, const KIVMathVector& b) {
    return a.GetAngleTo(b) * KIVRadianToDegree;
}

// In degrees, and 0 for an empty set.
double LargestAngle(const KIVMathVector& direction, const KIVMathSetOfVectors& normals) {
    double largest = 0;
    for (const KIVMathVector& normal : normals) largest = std::max(largest, Degrees(direction, normal));
    return largest;
}

// The vectors are summed as they are, so longer ones weigh more. Opposite ones can cancel out,
// which is why the sum goes through UnitOrX rather than a bare division by its length.
KIVMathVector MeanDirection(const KIVMathSetOfVectors& vectors) {
    return kiv::UnitOrX(std::accumulate(vectors.begin(), vectors.end(), KIVMathVector()));
}

/// The vectors that differ from all those kept before them. A zero one is left out: nothing would differ from it.
template <class Differ>
KIVMathSetOfVectors Distinct(const KIVMathSetOfVectors& vectors, Differ differ) {
    KIVMathSetOfVectors kept;
    for (const KIVMathVector& v : vectors) {
        if (v.SquareNorm() == 0) continue;
        // The test is against kept vectors alone, so the result depends on the order. With a limit
        // of 0.5 degrees, directions at 0, 0.4 and 0.8 degrees in one plane leave 0 and 0.8: the
        // middle one is dropped and hides nothing after it.
        if (std::all_of(kept.begin(), kept.end(), [&](const KIVMathVector& k) { return differ(k, v); }))
            kept.push_back(v);
    }
    return kept;
}

/// The callers judge the point reached, whether or not the search converged.
Coordinates Minimise(const KIVMathFunctionRN& cost, const KIVMathVector& start) {
    Coordinates x{start.x, start.y, start.z};
    // The search overwrites x in place. The box from -2 to 2 in each coordinate holds all unit
    // vectors with room to spare.
    KIVMathMinimizeRN(cost).MinimizeNewton(x.data(), KIVMathIntervalND(3, {-2, 2}));
    return x;
}

// Takes the tangents by value because it normalises them, which must not reach the caller's set.
// The cost is given their address, so they are normalised before it is built.
KIVMathVector NormalOfTangents(KIVMathSetOfVectors tangents, const KIVMathVector& initial) {
    for (KIVMathVector& tangent : tangents) tangent.Normalize();
    const KIVPlaneByTangenteFunction cost(&tangents, kTangentExponent, 1.0);
    const auto sumAt = [&](const KIVMathVector& v) { return cost.EvalSum(Coordinates{v.x, v.y, v.z}.data()); };
    const KIVMathVector found = kiv::UnitOrX(KIVMathVector(Minimise(cost, initial).data()));
    // The search has to earn its result: on a tie, or when the sum at the found direction is not a
    // number, the initial normal stays.
    return sumAt(found) < sumAt(initial) ? found : initial;
}

/// Approaches the axis of the narrowest cone around the normals by minimising ever higher powers of their deviations.
KIVMathVector AxisOfNormals(const KIVMathSetOfVectors& normals, const KIVMathVector& mean) {
    // The cost is given the address of the set, which therefore has to outlive this function's
    // search.
    KIVPlaneByNormaleFunction cost(&normals, 1, 1.0);
    cost.SetWeight(kUnitLengthWeight);
    KIVMathVector x = mean;
    std::optional<KIVMathVector> accepted;
    bool moving = true;
    // The exponents run 1, 2, 4 and then stay at 8 for the remaining passes. A higher power lets
    // the worst deviation dominate, but is harder to start from afar, so each pass starts from the
    // point of the pass before.
    for (int pass = 0; pass < kMaxPasses && moving; ++pass) {
        cost.SetExponent(std::min(1 << pass, kMaxNormalExponent));
        const Coordinates found = Minimise(cost, x);
        const KIVMathVector y(found.data());
        // The next pass starts here even if this point is not accepted below.
        x = kiv::UnitOrX(y);
        if (std::abs(1 - y.Norm()) < kMaxLengthError && cost.IsStationary(found.data())) {
            // Before a first acceptance, a vector orthogonal to the mean stands in for the
            // previous one. A first accepted point near the mean thus still counts as a move, and
            // another pass follows to confirm it.
            moving =
                accepted.value_or(mean.AnyOrthogonal()).Cross(y).SquareNorm() > kSameNormalAngle * KIVDegreeToRadian;
            accepted = x;
        }
    }
    // Without one accepted pass the mean comes back unchanged.
    return accepted.value_or(mean);
}

/// Two normals of a set, against which the others are tested.
struct Pair {
    // A reference, so a Pair must not outlive the set it was made from.
    const KIVMathSetOfVectors& normals;
    std::size_t i;
    std::size_t j;

    // Perpendicular to both normals. Its sign follows from the order of i and j, so the callers
    // consider the opposite direction too.
    KIVMathVector Across() const { return kiv::UnitOrX(normals[j].Cross(normals[i])); }

    template <class Test>
    bool AllOthers(const KIVMathVector& direction, Test test) const {
        // The pair itself is left out, as its own dot products are known from how the direction
        // was built. With just two normals in the set there is nothing to test and the answer is
        // true.
        for (std::size_t k = 0; k < normals.size(); ++k)
            if (k != i && k != j && !test(direction.Dot(normals[k]))) return false;
        return true;
    }
};

/// Collects the two directions across the pair, tilted towards it, if all other normals face them.
void CollectTilted(const Pair& pair, double tolerance, KIVMathSetOfVectors& candidates) {
    // The tolerance serves as an angle in radians here. The across and tilt parts are orthogonal,
    // so their sum has unit length. For normals x and y and a tolerance of 0.1, across is (0, 0,
    // -0.995) and tilt about (0.071, 0.071, 0). Both directions then have a dot product of about
    // 0.071 with x and y, while the other normals must exceed 0.05.
    const KIVMathVector across = std::cos(tolerance) * pair.Across();
    const KIVMathVector tilt = std::sin(tolerance) * kiv::UnitOrX(pair.normals[pair.i] + pair.normals[pair.j]);
    for (const KIVMathVector& direction : {tilt + across, tilt - across})
        if (pair.AllOthers(direction, [&](double dot) { return dot > tolerance / 2; })) candidates.push_back(direction);
}

/// Collects the direction across the pair, or its opposite, if no other normal turns away from it and it is new.
void CollectAcross(const Pair& pair, double tolerance, KIVMathSetOfVectors& candidates) {
    // At most one direction per pair is collected, since the loop returns after the first that
    // passes, even if that one was already known.
    for (const KIVMathVector& direction : {pair.Across(), -pair.Across()}) {
        // A normal may turn away by up to half the tolerance, so that rounding does not rule out a
        // direction lying exactly at its edge.
        if (!pair.AllOthers(direction, [&](double dot) { return dot >= -tolerance / 2; })) continue;
        // The length of a cross product ignores the sign, so the opposite of a known direction
        // counts as known too.
        const auto isParallel = [&](const KIVMathVector& known) { return direction.Cross(known).Norm() < tolerance; };
        if (std::none_of(candidates.begin(), candidates.end(), isParallel)) candidates.push_back(direction);
        return;
    }
}

} // namespace

void KIVBuildAveragePlaneImp::FromTangents(KIVMathSetOfVectors* tangents, KIVMathSetOfPoints* points,
                                           const KIVMathVector& initialNormal, double angle,
                                           KIVSoftwareConfiguration*) {
    if (!Start(points, tangents)) return;
    // Below the merging mode the caller's angle has no effect.
    const KIVMathSetOfVectors groups = GroupTangents(*tangents, _mode < kMergingMode ? kSameTangentAngle : angle);
    // One or two groups keep the initial normal as it was given; the search needs at least three
    // line directions.
    FinishWithNormal(*points, groups.size() > 2 ? NormalOfTangents(groups, initialNormal) : initialNormal);
}

/// One direction for each group of tangents within the angle of one line.
KIVMathSetOfVectors KIVBuildAveragePlaneImp::GroupTangents(const KIVMathSetOfVectors& tangents, double angle) const {
    KIVMathSetOfVectors groups;
    for (const KIVMathVector& tangent : tangents) {
        // Turns the tangent to the side of v, because tangents stand for lines: (1, 0, 0) and (-1,
        // 0, 0) belong to one group.
        const auto alignedWith = [&](const KIVMathVector& v) { return tangent.Dot(v) < 0 ? -tangent : tangent; };
        // Takes the first group within the angle, not the nearest, so the order of the tangents
        // matters.
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const KIVMathVector& v) { return Degrees(alignedWith(v), v) <= angle; });
        if (group == groups.end()) {
            if (tangent.Norm() > kMinTangentLength) groups.push_back(tangent);
        } else if (_mode >= kMergingMode) {
            // The group holds a running sum, so its direction shifts with each tangent that joins
            // and long tangents pull harder. From (1, 0, 0), adding (-0.99, -0.01, 0) turns the
            // latter round and gives (1.99, 0.01, 0).
            const KIVMathVector merged = alignedWith(*group) + *group;
            if (merged.Norm() > kMinTangentLength)
                *group = merged;
            else
                KIVZMDOutput::GetOut() << "  Tgt null  apres  ajout ..zarbi" << __FILE__ << "  " << __LINE__ << '\n';
        }
    }
    return groups;
}

void KIVBuildAveragePlaneImp::FromNormals(KIVMathSetOfVectors* normals, KIVMathSetOfPoints* points, double tolerance,
                                          KIVSoftwareConfiguration*) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (_verbose && normals) out << "Nb Normals N is " << normals->size() << '\n';
    if (!Start(points, normals)) return;
    // For unit normals the cross product's length is the sine of their angle, so one opposite to a
    // kept normal is dropped here. TryMinimisation compares angles instead and keeps it.
    const KIVMathSetOfVectors distinct = Distinct(
        *normals, [&](const KIVMathVector& a, const KIVMathVector& b) { return a.Cross(b).Norm() > tolerance; });
    if (_verbose) out << "Taille de N is " << distinct.size() << '\n';
    // Reached with nothing but zero normals, which give no direction to finish with.
    if (distinct.empty()) return;

    // The steps below refine this mean in turn, with _maxAngle as the score to beat; the two must
    // change together.
    KIVMathVector mean = MeanDirection(distinct);
    _maxAngle = LargestAngle(mean, distinct);
    if (_maxAngle > kNarrowConeAngle) {
        const KIVMathSetOfVectors candidates = CandidateDirections(distinct, tolerance);
        if (_verbose) out << "Taille de A is " << candidates.size() << '\n';
        if (!candidates.empty()) {
            TryCandidates(candidates, distinct, mean);
        } else if (_mode > 0) {
            if (_verbose) out << " Echec Par les Normales traditionnels " << '\n';
            // With no candidate, the plane fitted to the points supplies the normal. It replaces
            // the mean without a comparison of angles, so _maxAngle is measured afresh for
            // TryMinimisation.
            if (!FitInertiaPlane(*points, 0)) return;
            mean = _plane.GetNormal();
            _maxAngle = LargestAngle(mean, *normals);
        }
    }
    // Runs for narrow cones too, and starts from the full set because it applies its own test for
    // duplicates.
    if (_mode > 0) TryMinimisation(*normals, mean);
    FinishWithNormal(*points, mean);
}

/// The corners of the set of directions that all the normals face.
KIVMathSetOfVectors KIVBuildAveragePlaneImp::CandidateDirections(const KIVMathSetOfVectors& normals,
                                                                 double tolerance) const {
    // CollectAcross leaves out repeated directions, CollectTilted does not. A direction found
    // through several pairs thus weighs more in the mean when the mode is 0 or less.
    const auto collect = _mode > 0 ? CollectAcross : CollectTilted;
    KIVMathSetOfVectors candidates;
    // Each pair is taken once, so 4 normals give 6 pairs. As each pair is tested against the other
    // normals, the work grows with the cube of their number.
    for (std::size_t i = 0; i < normals.size(); ++i)
        for (std::size_t j = i + 1; j < normals.size(); ++j) collect({normals, i, j}, tolerance, candidates);
    return candidates;
}

void KIVBuildAveragePlaneImp::TryCandidates(const KIVMathSetOfVectors& candidates, const KIVMathSetOfVectors& normals,
                                            KIVMathVector& mean) {
    // The corners surround the allowed directions, so their mean lies towards the middle.
    const KIVMathVector direction = MeanDirection(candidates);
    const double angle = LargestAngle(direction, normals);
    // A tie keeps the present mean.
    if (!(angle < _maxAngle)) return;
    if (_verbose) KIVZMDOutput::GetOut() << "On prend la moy des intersections : MaxAng " << angle << '\n';
    _maxAngle = angle;
    mean = direction;
}

void KIVBuildAveragePlaneImp::TryMinimisation(const KIVMathSetOfVectors& normals, KIVMathVector& mean) {
    const KIVMathSetOfVectors distinct = Distinct(
        normals, [](const KIVMathVector& a, const KIVMathVector& b) { return Degrees(a, b) > kSameNormalAngle; });
    const KIVMathVector direction = AxisOfNormals(distinct, mean);
    const double angle = LargestAngle(direction, distinct);
    // The minimised direction replaces the mean only if its worst angle is strictly smaller, so
    // this step cannot raise _maxAngle.
    if (!(angle < _maxAngle)) return;
    if (_verbose) KIVZMDOutput::GetOut() << "_MaxAngle=" << _maxAngle << " > maxa=" << angle << '\n';
    _maxAngle = angle;
    mean = direction;
}
