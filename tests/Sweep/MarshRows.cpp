/*
 * Solves small interpolation problems with the basic and the direct solver, under plain loads,
 * symmetry and metrics, scalar constraints and generated structural ones. Apart from the basic
 * row, the fits end in SolveWithEachKernel, which tries four kernels on one solver and gathers the
 * figures of those that succeed. The misuse functions check what is left after a refusal, a stop
 * or a reset, and that arrays reject bad entries. Ownership passes through Adopt and Detach, while
 * Get lends a pointer.
 */
#include "KIVMathMarshSolverPriv.h"
#include "KIVMathStructuralConstraint.h"
#include "MarshProblems.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

using support::DirectSolver;
using support::PinpointArray;
using support::Pinpoints;
using Numbers = std::vector<double>;
using SolverPtr = std::unique_ptr<KIVMathMarshSolver>;
using Structural = KIVMathStructuralConstraint;

constexpr double kMerge = 1e-6;

// Taking a whole vector lets callers pass a braced list as well.
void Append(Numbers& numbers, const Numbers& more) {
    numbers.insert(numbers.end(), more.begin(), more.end());
}

/// Lifts the patch by a share of its own height, so the values are as bad as the points.
KIVMathMarshPinpointConstraint Lifted(const KIVMathPoint& point) {
    // The point (3, 1, 2) is sent to (3.2, 1, 3): 0.1 * 2 along x and 0.5 * 2 along z.
    return {point, point + KIVMathVector(0.1 * std::abs(point.x - point.y), 0, 0.5 * point.z)};
}

// A span accepts the whole input as well as a slice, such as the single point that MisuseArrays
// needs.
PinpointArray LiftedArray(std::span<const KIVMathPoint> points) {
    std::vector<KIVMathMarshPinpointConstraint> constraints;
    for (const KIVMathPoint& point : points) constraints.push_back(Lifted(point));
    return Pinpoints(constraints);
}

/// The energy, and the values and slopes that the result gives at the input's points.
void AppendResult(Numbers& numbers, const KIVMathMarshBasicSolver& solver, const Input& input) {
    // The energy comes first, then for each point the value followed by the slope along y. The
    // solver must hold a result, so callers test the solve's code beforehand.
    numbers.push_back(solver.GetEnergy());
    for (const KIVMathPoint& point : input.points)
        for (const KIVMarshOrders orders : {KIVMarshOrders{}, {0, 1, 0}})
            Append(numbers, Coordinates(support::ValueAt(solver.GetResult(), point, orders)));
}

/// The results and figures of the kernels with which the solve succeeds.
Outcome SolveWithEachKernel(KIVMathMarshSolver& solver, const Input& input) {
    // The marker -1 lies outside the orders 0, 2 and 3 that share the loop with it.
    constexpr int kCompact = -1;
    Numbers numbers;
    // This is asked for before the first solve, so that it holds for every kernel in the loop.
    solver.KeepSolAndSecMember(1);
    for (const int order : {kCompact, 0, 2, 3}) {
        const int code = order == kCompact ? solver.SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.6, 1), 1, kMerge)
                                           : solver.SolveTI(order, kMerge);
        if (code != 0) continue;
        AppendResult(numbers, solver, input);
        Append(numbers, {solver.GetResidu(), solver.GetCondNumberMinorant(), solver.GetRadiusMax(),
                         solver.GetConfusion(), solver.GetFunction()->GetScale()});
        double* polynomial = nullptr;
        int size = 0;
        // The braces hold two pointers, so they build a vector from that range and not one of two
        // elements.
        if (solver.GetPolyPart(polynomial, size) == 0) Append(numbers, {polynomial, polynomial + size});
        // The array belongs to the caller. Deleting null does nothing, so a call that left the
        // pointer alone needs no branch.
        delete[] polynomial;
    }
    return numbers;
}

Outcome InterpolateBasic(const Input& input) {
    const std::unique_ptr<KIVMathMarshBasicSolver> solver(KIVCreateMathMarshBasicSolver(nullptr));
    solver->Load(LiftedArray(input.points).Get());
    if (solver->SolveTI(2, kMerge) != 0) return kRefused;
    Numbers numbers;
    AppendResult(numbers, *solver, input);
    return numbers;
}

void MisuseBasic(const Input& input) {
    const std::unique_ptr<KIVMathMarshBasicSolver> solver(KIVCreateMathMarshBasicSolver(nullptr));
    // The casts choose between the overloads of Load. Two null arrays count as no load, which is
    // why SolveTI gives 666 below.
    solver->Load(static_cast<KIVIMathMarshPPCArray*>(nullptr));
    solver->Load(static_cast<KIVIMathMarshLXYZCArray*>(nullptr));
    EXPECT_EQ(solver->SolveTIAgain(0), 101);
    EXPECT_EQ(solver->SolveTI(2, kMerge), 666);
    EXPECT_EQ(solver->GetResult(), nullptr);

    solver->Load(LiftedArray(input.points).Get());
    // Before any SolveTI this call gave 101. After one, even a refused one, it works as soon as
    // points are loaded.
    EXPECT_EQ(solver->SolveTIAgain(0), 0);
    solver->Init();
    EXPECT_EQ(solver->GetResult(), nullptr);
    EXPECT_EQ(solver->GetEnergy(), 0);
}

/// Values everywhere and a slope at the last point, solved by a copy that went through a record.
Outcome Interpolate(const Input& input) {
    const SolverPtr original = DirectSolver(LiftedArray(input.points));
    // back() on an empty vector is undefined, so an empty input goes without the slope.
    if (!input.points.empty()) original->Load(Pinpoints({{input.points.back(), KIVMathVector(1, 0, 1), 1}}).Get());
    KIVMathStream stream;
    // If the record cannot be written, the original is solved instead, so the row still yields an
    // outcome.
    if (original->Stream(stream) != 0) return SolveWithEachKernel(*original, input);
    // The temporary solver lives until the end of the full expression, long enough for the call,
    // and the outcome is returned by value.
    return SolveWithEachKernel(*SolverPtr(CreateKIVMathMarshSolver(stream)), input);
}

// Describes a solver without a solution. MisuseDirect expects this state before the first solve,
// after a stopped one and after Init.
void ExpectNothingToQuery(KIVMathMarshSolver& solver) {
    double *solution = nullptr, *secondMember = nullptr;
    int size = 0, polySize = 0;
    EXPECT_EQ(solver.GetResult(), nullptr);
    EXPECT_EQ(solver.GetRadiusMax(), 0);
    EXPECT_EQ(solver.GetPolyPart(solution, size), 666);
    EXPECT_EQ(solver.GetSolAndSecMember(solution, secondMember, size, polySize, nullptr), 666);
}

void MisuseDirect(const Input& input) {
    const SolverPtr solver = DirectSolver(LiftedArray(input.points));
    solver->KeepSolAndSecMember(1);
    ExpectNothingToQuery(*solver);
    solver->Load(static_cast<KIVIMathMarshLSCArray*>(nullptr));
    // Each call has one good side, the array loaded first, so the refusal is due to the null on
    // the other side.
    EXPECT_EQ(solver->ReplaceLoad(nullptr, solver->GetPPCA(1)), 666);
    EXPECT_EQ(solver->ReplaceLoad(solver->GetPPCA(1), nullptr), 666);
    EXPECT_EQ(solver->SolveTI(nullptr, 1, kMerge), 666);
    EXPECT_EQ(solver->DisplayPPCA(nullptr), 1);
    EXPECT_FALSE(solver->IsAKindOf(nullptr));
    // An active but null function must not prevent the solve below.
    solver->SetPreFunc(nullptr);
    solver->ActivatePreFunc(1);
    // What follows needs a finished solve to reuse and to lose, so a failure ends the function
    // here.
    ASSERT_EQ(solver->SolveTI(2, kMerge), 0);

    // The stop comes while a factorisation is being reused and the vectors of the last solve are still kept.
    auto& base = static_cast<KIVMathMarshSolverPriv&>(*solver);
    base.SetProgressContext(new KIVMathProgressContext([](double) { return true; }, 0, 1));
    EXPECT_EQ(solver->SolveTIAgain(0), 110);
    // A stopped solve does not fall back on the result of the one before.
    EXPECT_EQ(solver->GetResult(), nullptr);
    EXPECT_EQ(solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.6, 1), 1, kMerge), 110);
    ExpectNothingToQuery(*solver);
    base.SetProgressContext(nullptr);
    // With the context gone the solver recovers, although its last two solves were interrupted.
    EXPECT_EQ(solver->SolveTIAgain(0), 0);
    solver->Init();
    ExpectNothingToQuery(*solver);

    // Reading from an empty stream must give no solver and also mark the stream as failed.
    KIVMathStream empty;
    EXPECT_EQ(SolverPtr(CreateKIVMathMarshSolver(empty)), nullptr);
    EXPECT_TRUE(empty.IsFailed());
}

/// The input's points also place the symmetry plane and the frozen centre, and make up the transformation.
Outcome InterpolateInFrames(const Input& input) {
    // front() and back() below need at least one point.
    if (input.points.empty()) return SolveWithEachKernel(*DirectSolver(), input);
    // The vector from the first point to the last, in units of the size. It serves as the plane's
    // normal and shapes the stretch.
    const KIVMathVector diagonal = (input.points.back() - input.points.front()) / input.size;
    const KIVMathPlane plane(input.points.front(), diagonal);
    const SolverPtr symmetric = DirectSolver(LiftedArray(input.points));
    symmetric->LoadSymPlane(&plane);
    // For size 4 the scale is frozen at 0.25.
    symmetric->FreezeScale(input.points.back(), 1 / input.size);
    Numbers numbers = *SolveWithEachKernel(*symmetric, input);

    // The outer product alone has rank one and would flatten space. Adding the default matrix, the
    // identity, keeps it invertible: a diagonal of (1, 0, 0) gives a stretch of 2 along x and 1
    // along y and z.
    const KIVMath3x3Matrix stretch = KIVMath3x3Matrix::Outer(diagonal, diagonal) + KIVMath3x3Matrix();
    const KIVMathTransformation transformation(stretch, input.points.front().AsVector());
    // The metric goes to a second solver, as MisuseFrames expects 33 from one that holds a
    // symmetry plane and a metric together.
    const SolverPtr stretched(CreateKIVMathMarshSolver(nullptr, &transformation));
    static_cast<KIVMathMarshSolverPriv&>(*stretched).SetMetric(new KIVMathMarshMetric(stretch));
    stretched->Load(LiftedArray(input.points).Get());
    Append(numbers, *SolveWithEachKernel(*stretched, input));
    return numbers;
}

void MisuseFrames(const Input& input) {
    // The last row is zero, so every z is lost and the transformation has no inverse.
    const KIVMathTransformation flatten({1, 0, 0, 0, 1, 0, 0, 0, 0}, {});
    const SolverPtr singular(CreateKIVMathMarshSolver(nullptr, &flatten));
    singular->Load(LiftedArray(input.points).Get());
    EXPECT_EQ(singular->SolveTI(2, kMerge), 666);

    const SolverPtr solver = DirectSolver(LiftedArray(input.points));
    const KIVMathPlane plane;
    solver->LoadSymPlane(&plane);
    static_cast<KIVMathMarshSolverPriv&>(*solver).SetMetric(new KIVMathMarshMetric({2, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(solver->SolveTI(2, kMerge), 33);
    // Taking the plane away is enough to make the solve work, so it was the pair that was refused
    // and not the metric.
    solver->LoadSymPlane(nullptr);
    EXPECT_EQ(solver->SolveTI(2, kMerge), 0);

    // Refused at once, so the solve still fits the loaded points.
    EXPECT_EQ(solver->FreezeScale({std::nan(""), 0, 0}, 1), 666);
    EXPECT_EQ(solver->FreezeScale({}, INFINITY), 666);
    EXPECT_EQ(solver->SolveTI(2, kMerge), 0);
}

/// Each point is held along one direction, which comes from the point too.
Outcome Slide(const Input& input) {
    const auto scalars = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(input.Count()));
    for (int i = 0; i < input.Count(); ++i) {
        // The added z axis keeps the direction from vanishing for a point at the origin. For size
        // 2, the point (2, 0, 1) gives (1, 0, 1.5).
        const KIVMathVector direction = input.points[i].AsVector() / input.size + KIVMathVector(0, 0, 1);
        // Detach gives up the members, and SetConstraint becomes responsible for them whether or
        // not it accepts the entry.
        scalars->SetConstraint(i, Pinpoints({Lifted(input.points[i])}).Detach(), &direction, 1);
    }
    const SolverPtr solver = DirectSolver();
    solver->Load(scalars.Get());
    return SolveWithEachKernel(*solver, input);
}

// A refused entry must still release the members that it was handed.
void MisuseArrays(const Input& input) {
    EXPECT_EQ(CreateMarshPPCArray(-1), nullptr);
    // Each call makes a new array of one point, because SetConstraint uses up what it is handed.
    // The input must have at least one point.
    const auto members = [&] { return LiftedArray(std::span(input.points).first(1)).Detach(); };
    // The array has one entry, so index 1 is just past its end.
    EXPECT_EQ(PinpointArray::Adopt(members())->SetConstraint(1, Lifted({})), 666);

    const KIVMathVector direction(0, 0, 1);
    const auto scalars = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1));
    // Each of the three calls has a single bad argument: no members, no direction, then a negative
    // index. Entry 0 must stay empty after all of them.
    EXPECT_EQ(scalars->SetConstraint(0, nullptr, &direction, 1), 666);
    EXPECT_EQ(scalars->SetConstraint(0, members(), nullptr, 1), 666);
    EXPECT_EQ(scalars->SetConstraint(-1, members(), &direction, 1), 666);
    EXPECT_EQ(scalars->GetMembers(0), nullptr);

    const auto vectors = KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(1));
    // The matrix has two columns where a point has three coordinates, so the entry is refused.
    EXPECT_EQ(vectors->SetConstraint(0, members(), KIVMathMxNFullMatrix(1, 2, 1.0)), 666);
    const SolverPtr solver = DirectSolver();
    // The only entry was refused, so the array arrives with nothing set and the solve must give
    // 666.
    solver->Load(vectors.Get());
    EXPECT_EQ(solver->SolveTI(2, kMerge), 666);
}

/// The generated arrays only carry the numbers, so they go through the solver.
Outcome FitStructure(const Input& input) {
    const SolverPtr solver = DirectSolver();
    for (int i = 0; i < input.Count(); ++i) {
        const KIVMathPoint& point = input.points[i];
        // The direction has a z of 1, so it cannot be zero whatever y is.
        const Structural constraint(point, {point.y / input.size, 0, 1}, 0.02 * input.size,
                                    static_cast<Structural::ConstraintType>(i % 6), point.z, nullptr);
        KIVIMathMarshPPCArray* pinpoints = nullptr;
        KIVIMathMarshLXYZCArray* linear = nullptr;
        const int code = constraint.GenerateConstraint(pinpoints, linear);
        // Both arrays are adopted before the code is tested, so they are released even when the
        // constraint is refused. One left null is harmless, as Load accepts null.
        solver->Load(PinpointArray::Adopt(pinpoints).Get());
        solver->Load(KIVRef<KIVIMathMarshLXYZCArray>::Adopt(linear).Get());
        if (code != 0) return kRefused;
    }
    return SolveWithEachKernel(*solver, input);
}

void MisuseStructure(const Input& input) {
    Structural constraint(input.points.back(), 1);
    KIVMathTransformation shift({}, {1, 2, 3}), identity;
    EXPECT_EQ(constraint.SetInvAnisotropy(nullptr), 0);
    EXPECT_EQ(constraint.SetInvAnisotropy(&shift), 0);
    // The identity gives 1 and leaves the earlier shift in force, which the moved point below
    // confirms.
    EXPECT_EQ(constraint.SetInvAnisotropy(&identity), 1);
    KIVMathPoint moved;
    constraint.GetTransformedPoint(moved);
    EXPECT_EQ(moved, input.points.back() + KIVMathVector(1, 2, 3));

    KIVIMathMarshPPCArray* pinpoints = nullptr;
    KIVIMathMarshLXYZCArray* linear = nullptr;
    // The radius is spoiled last, so the checks above still run on a usable constraint.
    constraint.SetRadius(std::nan(""));
    EXPECT_EQ(constraint.GenerateConstraint(pinpoints, linear), 29);
}

// Each fit is paired with the misuse of what it depends on, so the scalar constraints come with
// the checks on arrays.
const Rows kRows{
    {"MarshBasicSolver", InterpolateBasic, MisuseBasic},     {"MarshDirectSolver", Interpolate, MisuseDirect},
    {"MarshFrames", InterpolateInFrames, MisuseFrames},      {"MarshScalarConstraints", Slide, MisuseArrays},
    {"StructuralConstraint", FitStructure, MisuseStructure},
};

} // namespace
} // namespace sweep
