/*
 * Defines the sweep's rows for curve and surface approximation, the discretised criterion and the
 * cuttings. A run function turns an Input into numbers, or into kRefused when Perform reports an
 * error; a misuse function makes calls out of order or with bad arguments and checks the answers
 * itself. The functions to be approximated are derived from the input's points and size, so bad
 * numbers among the points reach the code under test. They are passed by address and have to
 * outlive the approximation that evaluates them.
 */
#include "Approximations.h"
#include "KIVSoftwareConfiguration.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

using Cutting = std::unique_ptr<KIVMathApproxCutting>;
using Reals = std::vector<double>;

constexpr int kBudget = 4;
constexpr double kTolerance = 1e-6; // of the input's size

/// From the first point's coordinate to the last one's.
KIVMathInterval Extent(const Input& input, int axis) {
    return input.points.empty() ? KIVMathInterval(0, 0)
                                : KIVMathInterval(input.points.front()[axis], input.points.back()[axis]);
}

/// The centre of the points, which carries every bad number among them.
KIVMathVector Centre(const Input& input) {
    KIVMathVector centre;
    // Divides each point before adding, which keeps sums of huge coordinates in range and never
    // divides when there are no points.
    for (const KIVMathPoint& point : input.points) centre += point.AsVector() / input.Count();
    return centre;
}

Reals Column(const Input& input, int axis) {
    Reals column;
    for (const KIVMathPoint& point : input.points) column.push_back(point[axis]);
    return column;
}

// Flattens the parts of a result into one list. The order of the parts is fixed by the caller, so
// two results can be compared number by number.
Reals Joined(std::initializer_list<Reals> lists) {
    Reals all;
    for (const Reals& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

/// A helix around the centre.
support::CurveFunction Coil(const Input& input) {
    // Centre and size are captured by value, so the function does not depend on the input's
    // lifetime. Over a parameter range as long as size the angle grows by 20 radians, a little
    // more than three turns.
    return {0, 1, [centre = Centre(input), size = input.size](double t, int order, double* values) {
                const KIVMathVector turn(support::Cos(20 / size, t, order), support::Sin(20 / size, t, order), 0);
                // The centre is a constant and so belongs to order 0 only; its derivatives are
                // zero.
                for (int axis = 0; axis < 3; ++axis) values[axis] = size * turn[axis] + (order == 0 ? centre[axis] : 0);
                values[2] += support::Power(1, t, order);
            }};
}

/// Waves as high as the input is wide, over the extent of the points.
support::SurfaceFunction Waves(const Input& input, double level) {
    return support::Graph(
        Extent(input, 0), Extent(input, 1), [level, size = input.size](double u, double v, int i, int j) {
            // The level is added only to the value itself, when both derivative orders are 0.
            return size * support::Sin(15 / size, u, i) * support::Cos(2 / size, v, j) + (i + j == 0 ? level : 0);
        });
}

Outcome ApproximateCurve(const Input& input) {
    // Declared before approx, which holds its address, and so destroyed after it.
    support::CurveFunction coil = Coil(input);
    const std::unique_ptr<KIVMathApproxX> approx(CreateKIVMathApproxX(Extent(input, 0), &coil));
    // Scaled with the input, so that large and small inputs are equally hard to meet.
    approx->SetTolerance(3, 1, kTolerance * input.size);
    approx->SetDegree(14, kBudget, 1);
    if (approx->Perform() != 0) return kRefused;
    const support::SplineCurve curve = support::ReadCurve(*approx, 3, 1, kBudget);
    return Joined({curve.knots, curve.poles, {approx->GetMaxError(3, 1)}});
}

// Walks one approximation through its states: not performed, performed, failed and refused. The
// curve of the successful run has to survive every later failure.
void MisuseCurve(const Input& input) {
    EXPECT_EQ(CreateKIVMathApproxX({0, 1}, nullptr), nullptr);
    RemoveKIVMathApproxX(nullptr);

    support::CurveFunction coil = Coil(input);
    KIVMathApproxX* approx = CreateKIVMathApproxX({0, 1}, &coil);
    // Before the first Perform there are no poles and the error is 0.
    EXPECT_TRUE(support::ReadCurve(*approx, 3, 1, 16).poles.empty());
    EXPECT_EQ(approx->GetMaxError(3, 1), 0);
    approx->SetCutting(nullptr);
    EXPECT_EQ(approx->Perform(), 0);
    // Indices count from 1, so 0 is out of range.
    EXPECT_THROW(approx->GetMaxError(3, 0), KIVStandard_Error);

    const Reals poles = support::ReadCurve(*approx, 3, 1, 16).poles;
    // The approximation refers to coil by address, so this change takes effect at the next
    // Perform.
    coil.failure = 1;
    EXPECT_EQ(approx->Perform(), 1);
    EXPECT_EQ(support::ReadCurve(*approx, 3, 1, 16).poles, poles);
    coil.failure = 0;
    for (const double tolerance : {-kTolerance, std::nan("")}) {
        // The setter takes the bad tolerance without complaint; it is Perform that refuses it.
        EXPECT_EQ(approx->SetTolerance(3, 1, tolerance), 0);
        EXPECT_EQ(approx->Perform(), 1);
        EXPECT_EQ(support::ReadCurve(*approx, 3, 1, 16).poles, poles);
    }
    // The plain pointer from the factory is given back through its matching function, since no
    // smart pointer owns it here.
    RemoveKIVMathApproxX(approx);
}

// Performs and reads back one surface. Knots come before poles and the error comes last, so a
// repeated run on the same object can be compared as a whole.
Outcome Perform(KIVMathApproxXY& approx) {
    if (approx.Perform() != 0) return kRefused;
    const support::SplineSurface surface = support::ReadSurface(approx, kBudget);
    return Joined({surface.u.knots, surface.v.knots, surface.poles, {approx.GetMaxError(3, 1)}});
}

Outcome ApproximateSurface(const Input& input) {
    // The level comes from the centre, so one bad height among the points spoils the whole surface
    // function.
    support::SurfaceFunction waves = Waves(input, Centre(input).z);
    return Perform(*support::Approximator(waves, kTolerance * input.size, kBudget));
}

void MisuseSurface(const Input& input) {
    EXPECT_EQ(CreateKIVMathApproxXY(nullptr, {0, 1}, {0, 1}, nullptr), nullptr);
    RemoveKIVMathApproxXY(nullptr);

    support::SurfaceFunction waves = Waves(input, 0);
    const auto approx = support::Approximator(waves, kTolerance, kBudget);
    EXPECT_TRUE(support::ReadSurface(*approx, kBudget).poles.empty());
    EXPECT_EQ(approx->GetMaxError(3, 1) + approx->GetCriterionMaxRatio(3, 1), 0);
    approx->SetCuttings(nullptr, nullptr);
    approx->SetCriterion(nullptr);
    const Outcome first = Perform(*approx);

    // nbCalls already counts the first run, so the failure is set relative to it and strikes in
    // the midst of the second.
    waves.firstFailingCall = waves.nbCalls + 40;
    EXPECT_THROW(approx->Perform(), KIVMathInternalError);
    EXPECT_FALSE(approx->IsDone());
    waves.firstFailingCall = INT_MAX;
    // INT_MAX switches the failure off, and the same outcome as before shows that the broken run
    // left nothing behind.
    EXPECT_EQ(Perform(*approx), first);
    const Reals poles = support::ReadSurface(*approx, kBudget).poles;
    for (const double tolerance : {-kTolerance, std::nan("")}) {
        EXPECT_EQ(approx->SetTolerance(3, 1, tolerance), 0);
        EXPECT_EQ(approx->Perform(), 1);
        EXPECT_EQ(support::ReadSurface(*approx, kBudget).poles, poles);
    }
}

/// The waves pass every sound point, so it is the bad ones that drive the cuts.
Outcome ApproximateWithCriterion(const Input& input) {
    // Declared ahead of approx, which receives its address, so that it is destroyed later; the
    // same holds for the configuration below.
    const std::unique_ptr<KIVMathApproxCritDiscretise> criterion(
        CreateCritDiscretise(KIVGetDefaultTolerance(), nullptr, nullptr));
    // The waves stay within size of their level. A point whose height is no more than size from
    // that level is thus within 2 * size of the surface.
    for (const KIVMathPoint& point : input.points) criterion->AddPoint({point.x, point.y}, point, 0, 2 * input.size);
    criterion->SetCutMode(2);

    support::SurfaceFunction waves = Waves(input, Extent(input, 2).low);
    KIVSoftwareConfiguration newest;
    const auto approx = support::Approximator(waves, kTolerance * input.size, kBudget, &newest);
    approx->SetContinuity(1, 1);
    approx->SetCriterion(criterion.get());
    approx->SetC2Result();
    const Outcome surface = Perform(*approx);
    const double ratio = approx->GetCriterionMaxRatio(3, 1);
    // A ratio that is not a number fails this comparison and so stays visible in the outcome.
    if (!surface || ratio >= 1) return surface; // a miss is reported by the ratio, which may then be infinite
    return Joined({*surface, {approx->GetCriterionMaxError(3, 1), ratio}});
}

void MisuseCriterion(const Input&) {
    const std::unique_ptr<KIVMathApproxCritDiscretise> criterion(
        CreateCritDiscretise(KIVGetDefaultTolerance(), nullptr, nullptr));
    KIVMathPoint point;
    double tolerance = 0;
    EXPECT_THROW(criterion->GetPoint(point, tolerance, 1), KIVStandard_Error);

    criterion->AddPoint({0, 0}, {1, 2, 3}, 0, 0.5);
    const double range[] = {0, 1};
    // An array of three null functions, to be told apart from the null array passed just before.
    KIVMathFunctionXY* functions[3] = {};
    EXPECT_TRUE(criterion->IsSatisfied(3, range, range, nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(criterion->IsSatisfied(3, range, range, functions, 0, nullptr, nullptr));
    // Both calls answer true without having evaluated anything, and the error must say so instead
    // of looking like a perfect fit.
    EXPECT_EQ(criterion->GetMaxError(), KIVMathApproxCritDiscretise::kNotMeasured);

    criterion->ResetPoints();
    // ResetPoints does not discard the points: the first one is still there with its height 3 and
    // its tolerance 0.5.
    EXPECT_EQ(criterion->GetPoint(point, tolerance, 1), 0);
    EXPECT_EQ(std::pair(point.z, tolerance), std::pair(3.0, 0.5));
}

/// The row of a cutting. Each way of asking it is judged by its own answer.
Operator CuttingRow(std::string name, const std::function<KIVMathApproxCutting*(const Input&)>& create) {
    // Copies the factory function, because the row outlives the argument that the parameter refers
    // to.
    const auto run = [create](const Input& input) -> Outcome {
        const Cutting cutting(create(input));
        Reals all;
        for (int axis = 0; axis < 3; ++axis) {
            const auto [a, b] = Extent(input, axis);
            double cut = 0;
            // Parentheses give three zeros; braces would give a single element of value 3.
            Reals cuts(3);
            // Only answered requests add numbers, so the length of the outcome also shows which
            // ones were declined.
            if (cutting->Value(a, b, cut)) all.push_back(cut);
            if (cutting->Values(a, b, 3, cuts.data())) all = Joined({all, cuts});
        }
        return all;
    };
    const auto misuse = [create](const Input& input) {
        const Cutting cutting(create(input));
        double cut = 7;
        EXPECT_FALSE(cutting->Values(0, 1, 3, nullptr));
        for (const int n : {0, -2}) cutting->Values(0, 1, n, &cut);
        // A count of zero or less must write nothing, so the 7 is still there.
        EXPECT_EQ(cut, 7);
        EXPECT_EQ(cutting->SetScale(std::nan("")), 1);
        // The refused scale must not have spoilt the cutting for later calls.
        EXPECT_TRUE(cutting->Value(0, 1, cut));
    };
    return {std::move(name), run, misuse};
}

// The configuration and the column are gone once this function returns, so the factory must have
// copied whatever the cutting needs later. The same goes for the interval in Recommended.
KIVMathApproxCutting* Preferred(const Input& input) {
    KIVSoftwareConfiguration newest;
    return CreatePrefCutting(&newest, input.Count(), Column(input, 2).data(), 1);
}

KIVMathApproxCutting* Recommended(const Input& input) {
    KIVSoftwareConfiguration newest;
    const KIVMathInterval range = Extent(input, 0);
    return CreatePrefAndRecCutting(&newest, input.Count(), Column(input, 2).data(), input.Count(),
                                   Column(input, 1).data(), 2, &range, 0.01);
}

// The three approximations also name Threads::SharedArena; the cutting rows come from CuttingRow,
// which leaves that choice at its default.
const Rows kRows{
    {"ApproxX", ApproximateCurve, MisuseCurve, Threads::SharedArena},
    {"ApproxXY", ApproximateSurface, MisuseSurface, Threads::SharedArena},
    {"ApproxCriterion", ApproximateWithCriterion, MisuseCriterion, Threads::SharedArena},
    CuttingRow("DichoCutting", [](const Input&) { return CreateDichoCutting(); }),
    CuttingRow("PrefCutting", Preferred),
    CuttingRow("PrefAndRecCutting", Recommended),
};

} // namespace
} // namespace sweep
