/*
 * Fits functions to points shifted along x, using a multipole solver, a partition solver and an
 * approximation in levels, and samples the results at the input's points. The two solver rows
 * share SolveBothWays, which takes a factory so that each kernel starts on a new solver. The
 * misuse functions follow the life of each object: solving before loading, stopping midway, trying
 * again and resetting.
 */
#include "KIVApproxMarshMultiRes.h"
#include "KIVMathMarshSolverPriv.h"
#include "MultiResolutionProblems.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

using support::PinpointArray;
using support::Pinpoints;
using Numbers = std::vector<double>;
using SolverPtr = std::unique_ptr<KIVMathMarshSolver>;

constexpr double kMerge = 1e-6;
constexpr int kThreads = 2;

/// A value along x that is as bad as the point it belongs to.
double Lift(const KIVMathPoint& point) {
    // The point (3, 1, 2) gives 0.1 * 2 + 0.2 * 2 = 0.6. A NaN or infinite coordinate passes
    // straight into the sum.
    return 0.1 * std::abs(point.x - point.y) + 0.2 * point.z;
}

PinpointArray LiftedArray(const Input& input) {
    std::vector<KIVMathMarshPinpointConstraint> constraints;
    for (const KIVMathPoint& point : input.points)
        constraints.push_back({point, point + KIVMathVector(Lift(point), 0, 0)});
    return Pinpoints(constraints);
}

// Adds six numbers for each point: the three of the value, then the three of the slope along y.
void AppendValues(Numbers& numbers, const KIVMathMarshFunction* function, const Input& input) {
    for (const KIVMathPoint& point : input.points)
        for (const KIVMarshOrders orders : {KIVMarshOrders{}, {0, 1, 0}}) {
            const KIVMathVector value = support::ValueAt(function, point, orders);
            numbers.insert(numbers.end(), {value.x, value.y, value.z});
        }
}

/// A solve by the solver's own kernel, then one by a compact kernel on a fresh solver.
Outcome SolveBothWays(const std::function<SolverPtr()>& create, const Input& input) {
    Numbers numbers;
    // A failure with either kernel refuses the whole outcome, and the numbers of a first pass that
    // succeeded are dropped.
    for (const bool compact : {false, true}) {
        const SolverPtr solver = create();
        solver->Load(LiftedArray(input).Get());
        const int code = compact ? solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.6, 1), 1, kMerge)
                                 : solver->SolveTI(2, kMerge);
        if (code != 0) return kRefused;
        AppendValues(numbers, solver->GetResult(), input);
        numbers.insert(numbers.end(), {solver->GetEnergy(), solver->GetResidu()});
    }
    return numbers;
}

SolverPtr MultipoleSolver(const Input& input) {
    return SolverPtr(CreateKIVMathMarshSolverFMM(nullptr, 1e-5 * input.size, nullptr, kThreads));
}

/// Several domains even on a small patch.
SolverPtr PartitionSolver() {
    KIVMathMarshPUMOption option;
    option.SetNbPointsByBox(20);
    return SolverPtr(CreateKIVMathMarshSolverPUM(nullptr, &option));
}

Outcome SolveByMultipoles(const Input& input) {
    return SolveBothWays([&] { return MultipoleSolver(input); }, input);
}

void MisuseMultipoles(const Input& input) {
    const SolverPtr solver = MultipoleSolver(input);
    EXPECT_EQ(solver->SolveTI(2, kMerge), 666);
    solver->Load(LiftedArray(input).Get());
    // The cast reaches SetProgressContext, which is called through the derived class here.
    auto& base = static_cast<KIVMathMarshSolverPriv&>(*solver);
    // The callback answers true from its first call, so the solve is stopped and must leave no
    // result.
    base.SetProgressContext(new KIVMathProgressContext([](double) { return true; }, 0, 1));
    EXPECT_EQ(solver->SolveTI(2, kMerge), 110);
    EXPECT_EQ(solver->GetResult(), nullptr);
    // The context goes first, so that the 33 below cannot be put down to another stop.
    base.SetProgressContext(nullptr);
    EXPECT_EQ(solver->SolveTI(2, kMerge), 33); // one solve to a solver, even an interrupted one
    EXPECT_FALSE(solver->IsDone());
    // Starting from null shows that a refused clone leaves the pointer as it was.
    KIVMathMarshSolver* copy = nullptr;
    EXPECT_EQ(solver->Clone(copy), 33);
    EXPECT_EQ(copy, nullptr);
}

Outcome SolveByPartition(const Input& input) {
    return SolveBothWays(PartitionSolver, input);
}

void MisusePartition(const Input& input) {
    const SolverPtr solver = PartitionSolver();
    EXPECT_EQ(solver->SolveTI(2, kMerge), 666);
    EXPECT_EQ(solver->GetResult(), nullptr);
    // The cast picks one overload of Load, as a bare nullptr would fit several. A null array must
    // not get in the way of the real one loaded next.
    solver->Load(static_cast<KIVIMathMarshPPCArray*>(nullptr));
    solver->Load(LiftedArray(input).Get());
    EXPECT_EQ(solver->SolveTI(nullptr, 1, kMerge), 666);
    EXPECT_EQ(solver->FreezeScale({std::nan(""), 0, 0}, 1), 666);
    EXPECT_EQ(solver->FreezeScale({}, INFINITY), 666);
    // Arrays count from 1 and the null one takes no number, so 0 and 2 lie on either side of the
    // single loaded array.
    EXPECT_EQ(solver->GetPPCA(0), nullptr);
    EXPECT_EQ(solver->GetPPCA(2), nullptr);
    // This also proves that the refused kernel and scales above did no lasting harm. The checks
    // below need a finished solve, hence the ASSERT.
    ASSERT_EQ(solver->SolveTI(2, kMerge), 0);
    KIVMathMarshSolver* copy = nullptr;
    EXPECT_EQ(solver->Clone(copy), 1);
    EXPECT_EQ(solver->SolveTIAgain(0), 1);
    // Init drops the loads as well as the result.
    solver->Init();
    EXPECT_EQ(solver->GetResult(), nullptr);
    EXPECT_EQ(solver->NumberOfPunctualLoad(), 0);
}

std::unique_ptr<KIVApproxMarshMultiRes> MultiResolution(const Input& input) {
    const double resolution = 1e-6 * input.size;
    std::unique_ptr<KIVApproxMarshMultiRes> fit(KIVApproxMarshMultiRes::CreateApproxMarshMultiRes(resolution));
    std::vector<KIVMathPoint> targets = input.points;
    // Lift reads target before its x changes, so the shift equals the one in LiftedArray.
    for (KIVMathPoint& target : targets) target.x += Lift(target);
    fit->SetData(support::NewCopy(input.points), support::NewCopy(targets), input.Count(), 0.3 * input.size, resolution,
                 nullptr, 0, 0);
    fit->SetTolAbsolute(1e-4 * input.size);
    return fit;
}

Outcome ApproximateInLevels(const Input& input) {
    const auto fit = MultiResolution(input);
    if (fit->Run() != 0) return kRefused;
    Numbers numbers;
    AppendValues(numbers, fit->GetResult(), input);
    // The index is stored as a double beside the values, so a change of worst point shows even if
    // the values barely move.
    numbers.push_back(fit->GetIndexOfResiduMax());
    return numbers;
}

// The progress function is passed as a plain function pointer and can capture nothing, so its
// count lives at file scope and must be set to 0 before each use.
int stopCalls = 0;

unsigned char StopAtTheThirdReport(int /*reached*/, int /*total*/) {
    // The answer is 1 on the third call alone; calls 1, 2 and 4 give 0.
    return ++stopCalls == 3;
}

void MisuseLevels(const Input& input) {
    const auto fit = MultiResolution(input);
    EXPECT_EQ(fit->GetResult(), nullptr);
    EXPECT_EQ(fit->SetData(nullptr, nullptr, 5, 1, 0, nullptr, 0, 0), 666);
    EXPECT_EQ(fit->SetDensityFirstLevel(7), 999);
    EXPECT_EQ(fit->FreezeScale({}, INFINITY), 666);
    stopCalls = 0;
    fit->SetProgressBarFunction(StopAtTheThirdReport, 0, 1);
    EXPECT_EQ(fit->Run(), 110);
    // Unlike the multipole solver, an interrupted fit can be run again, and the data from before
    // the refused SetData still serves.
    fit->SetProgressBarFunction(nullptr, 0, 1);
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_NE(fit->GetResult(), nullptr);
    EXPECT_EQ(fit->SetData(nullptr, nullptr, 0, 1, 0, nullptr, 0, 0), 666);

    // A fit that was given no data refuses to run.
    const std::unique_ptr<KIVApproxMarshMultiRes> empty(KIVApproxMarshMultiRes::CreateApproxMarshMultiRes(0));
    EXPECT_EQ(empty->Run(), 666);
    EXPECT_EQ(empty->GetResult(), nullptr);
}

const Rows kRows{
    {"MarshMultipoleSolver", SolveByMultipoles, MisuseMultipoles},
    {"MarshPartitionOfUnity", SolveByPartition, MisusePartition},
    {"MarshMultiResolution", ApproximateInLevels, MisuseLevels},
};

} // namespace
} // namespace sweep
