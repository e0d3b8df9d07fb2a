/*
 * Puts the input's points through curve and field refinement, blending, linear solving, sampling
 * and plane checks, and reduces each result to a list of numbers, or to kRefused when a step gives
 * a nonzero code. Template arguments choose the variant, so one function serves several rows of
 * the table. Each row also names a misuse function, shared by the variants of an engine, that
 * calls it out of order or with null and bad arguments and compares the codes.
 */
#include "HatCurve.h"
#include "Interp3DClients.h"
#include "KIVCheckVerticesFromReference.h"
#include "KIVError.h"
#include "KIVInterpOptimData.h"
#include "KIVPointSampler.h"
#include "KIVSurfSymMatrixSolver.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

using Numbers = std::vector<double>;

// A broken line through (x, z) of the points, whose spans are halved twice. The values of every phase count.
Outcome RefineACurve(const Input& input) {
    // The constructor's values are thrown away and replaced by two numbers for each point, x and
    // z.
    support::HatCurve curve(input.Count(), 0);
    curve._values.clear();
    for (const KIVMathPoint& point : input.points) curve._values.insert(curve._values.end(), {point.x, point.z});
    curve.SetNorm(4);
    Numbers values;
    // The values are stored before the phase is tested, so a phase that returns 0 without halving
    // still adds its own. The added 1 keeps a 0 from HalveSpans apart from that final 0.
    curve.refine = [&](int phase) {
        values.insert(values.end(), curve._computedValues.begin(), curve._computedValues.end());
        return phase > 2 ? 0 : 1 + curve.HalveSpans();
    };
    if (curve.Run() != 0) return kRefused;
    return values;
}

// The steps are called by hand with no Run before them, so each has to cope with missing state by
// itself.
void MisuseCurve(const Input& input) {
    support::HatCurve curve(input.Count(), 0);
    EXPECT_EQ(curve.ComputeNewPoints(), 666);
    EXPECT_EQ(curve.Perturbation(1), 666);
    EXPECT_EQ(curve.BackUpNewPoints(), 666);
    EXPECT_EQ(curve.RestoreNewPoints(0), 666);
    EXPECT_EQ(curve.AllocComputedPoints(0), 1);
    EXPECT_EQ(curve.Distance(nullptr, nullptr), -1);
    EXPECT_EQ(curve.InsertPointsInSubSet(-5), 0);
    EXPECT_EQ(curve.Sample(), nullptr);
}

template <short kLevel>
Outcome RefineAField(const Input& input) {
    support::FittedField engine(input.points, 90);
    const KIVMathBox box(input.points);
    // A coordinate of 0 moves to the box's low limit and any other to its high limit, so a corner
    // (0, 1, 1) becomes (low x, high y, high z).
    for (KIVMathPoint& corner : engine._frame)
        for (int axis = 0; axis < 3; ++axis)
            corner[axis] = (corner[axis] == 0 ? box.GetLowLimit() : box.GetHighLimit())[axis];
    // One tolerance for each point, growing with the square of the size: size 2 gives 0.4.
    engine._tolerances.assign(input.Count(), static_cast<float>(0.1 * input.size * input.size));
    engine.SetLevel(kLevel);
    if (engine.Run() != 0) return kRefused;
    Numbers values = engine._computedValues;
    values.push_back(engine.GetMaxErrorAtCurrentStep());
    return values;
}

void MisuseField(const Input& input) {
    support::ScriptedField engine(input.points);
    EXPECT_EQ(engine.UpdateSubSetWithGoodSubSet(), 666);
    EXPECT_EQ(engine.GetSizeBox(nullptr, 0), 666);
    EXPECT_EQ(KIVInterp3D::SortFloatTab(nullptr, nullptr, 3), 666);
    KIVMathPoint point;
    EXPECT_EQ(KIVInterp3DBox().ComputeOptimalPoint(nullptr, nullptr, point), 666);

    // The frame and then the subset are emptied last, because the calls above are meant to meet an
    // engine that still has both.
    engine._frame.clear();
    KIVListValKIVMathPoint lattice;
    EXPECT_EQ(engine.Discretize(lattice), 666);
    engine._subSet.clear();
    EXPECT_EQ(engine.UpdateGoodSubSetWithSubSet(), -1);
    EXPECT_EQ(engine.Phase(1), -666);
}

// From the origin to the points.
template <bool kParabolic>
Outcome Blend(const Input& input) {
    // The & belongs to the second name alone: from is a new vector of zeros, while to refers to
    // the input's own coordinates. Both outlive history, which receives bare pointers to them.
    const Numbers from(3 * input.points.size()), &to = input.mesh.coordinates;
    KIVInterpOptimData history(input.Count(), 1, 1e-3 * input.size, from.data(), to.data());
    const double* blended = nullptr;
    if (kParabolic && history.SetParabolic() != 0) return kRefused;
    // The first call fills blended and the second reads it. The || keeps AddInfo from running when
    // there is nothing to read.
    if (history.GetPointsForAlpha(0.5, blended) != 0 || history.AddInfo(0.5, 0.9, blended, 0, 1, 0) != 0)
        return kRefused;
    return Numbers(history.GetOptimizedPoints(), history.GetOptimizedPoints() + from.size());
}

void MisuseHistory(const Input&) {
    KIVInterpOptimData history(-1, 1, 0, nullptr, nullptr);
    const double point[3] = {};
    EXPECT_EQ(history.AddInfo(0, 1, point, 0, 5, 0), 666);
    EXPECT_EQ(history.GetOptimizedPoints(), nullptr);
    EXPECT_EQ(history.GetIndexSolution(), 0);
    EXPECT_EQ(history.GetEnergy(1), 5); // recorded all the same
    // Energies count from 1, so after a single AddInfo the index 2 is already past the end.
    EXPECT_THROW(history.GetEnergy(2), KIVError);
    EXPECT_THROW(history.GetDelta(0), KIVError);
}

// A chain of springs as stiff as the points are far apart, held at every point and loaded by the heights.
template <bool kDense>
Outcome SolveAChain(const Input& input) {
    KIVMathNxNFullSymMatrix matrix(input.Count());
    Numbers x;
    for (int i = 0; i < input.Count(); ++i) {
        // x goes in as the loads and Solve overwrites it with the solution, which is why the same
        // vector is returned.
        x.push_back(input.points[i].z);
        // The first point has no predecessor, so its stiffness is 0 and it gets no coefficient
        // beside the diagonal.
        const double stiffness = i > 0 ? input.points[i].DistanceTo(input.points[i - 1]) : 0;
        matrix.SetCoef(i, i, stiffness + 2 * input.size);
        if (i > 0) matrix.SetCoef(i, i - 1, -stiffness);
    }
    const std::unique_ptr<KIVSurfSymMatrixSolver> solver(KIVCreateSurfSymMatrixSolver(&matrix, kDense ? 0 : 1));
    if (solver->Solve(x.data()) != 0) return kRefused;
    return x;
}

void MisuseSolver(const Input&) {
    const KIVMathNxNFullSymMatrix matrix(1, 4);
    const std::unique_ptr<KIVSurfSymMatrixSolver> solver(KIVCreateSurfSymMatrixSolver(&matrix, 0.5));
    EXPECT_EQ(solver->Solve(nullptr), 666);
    EXPECT_EQ(solver->Factorize(), 0);
    // Factorize has just succeeded, so the 666 codes below come from the matrix being taken away
    // and not from a bad start.
    solver->SetMatrix(nullptr);
    double x = 1;
    EXPECT_EQ(solver->Factorize(), 666);
    EXPECT_EQ(solver->Solve(&x), 666);
}

template <bool kFarthest, bool kGrid>
Outcome Sample(const Input& input) {
    // The sampler takes a pointer to a vector that is not const, so it works on a copy.
    std::vector<KIVMathPoint> points = input.points;
    std::vector<bool> flags;
    if (KIVPointSampler(&points, 0.3, kFarthest, kGrid).GetSampledFlags(flags) != 0) return kRefused;
    Numbers sampled;
    // Both the number of points kept and their choice show in the result: flags 1, 0, 1 give the
    // norms of points 0 and 2. A list of flags that is too short makes at() throw.
    for (int i = 0; i < input.Count(); ++i)
        if (flags.at(i)) sampled.push_back(points[i].AsVector().Norm());
    return sampled;
}

void MisuseSampler(const Input&) {
    std::vector<bool> flags;
    EXPECT_EQ(KIVPointSampler(nullptr, 0.5, false, false).GetSampledFlags(flags), 1);
}

// Every point lies on a reference plane of its own, within the tolerance that follows from their box.
Outcome CheckVertices(const Input& input) {
    const std::unique_ptr<KIVCheckVerticesFromReference> checker(
        KIVCheckVerticesFromReference::Create(KIVMathBox(input.points), -1));
    // All the planes go in before the first check, so that each point can find the one that passes
    // through it. They share a normal and differ in position.
    for (const KIVMathPoint& point : input.points) checker->AddPlane(KIVMathPlane(point, KIVMathVector(1, 2, 3)));
    for (const KIVMathPoint& point : input.points)
        if (checker->Check(point, 0) != 0) return kRefused;
    return Numbers{checker->GetMaxDistance()};
}

void MisuseChecker(const Input& input) {
    // With no planes and a zero tolerance, a check must still return 0 and leave the maximum
    // distance at 0.
    const std::unique_ptr<KIVCheckVerticesFromReference> checker(KIVCheckVerticesFromReference::Create({}, 0));
    EXPECT_EQ(checker->GetNbChecks(), 0);
    EXPECT_EQ(checker->Check(input.points[0], 1), 0);
    EXPECT_EQ(checker->GetMaxDistance(), 0);
}

// The two grid samplers carry the OpenMP mark; the farthest sampler without a grid does not.
const Rows kRows{
    {"InterpND", RefineACurve, MisuseCurve},
    {"Interp3D", RefineAField<0>, MisuseField},
    {"Interp3DDecimating", RefineAField<4>, MisuseField},
    {"LinearBlend", Blend<false>, MisuseHistory},
    {"ParabolicBlend", Blend<true>, MisuseHistory},
    {"DenseSymMatrixSolver", SolveAChain<true>, MisuseSolver},
    {"SparseSymMatrixSolver", SolveAChain<false>, MisuseSolver},
    {"RandomGridSampler", Sample<false, true>, MisuseSampler, Threads::OpenMP},
    {"FarthestGridSampler", Sample<true, true>, MisuseSampler, Threads::OpenMP},
    {"FarthestSampler", Sample<true, false>, MisuseSampler},
    {"VertexChecker", CheckVertices, MisuseChecker},
};

} // namespace
} // namespace sweep
