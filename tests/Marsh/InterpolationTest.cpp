#include "KIVMathMarshSolverPriv.h"
#include "MarshProblems.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace support;

constexpr double kMerge = 1e-9;
const std::vector<KIVMathPoint> kElsewhere = RandomCube(40, 99);

Displacement RandomPolynomial(int degree) {
    return [degree](const KIVMathPoint& p) {
        Random random(5);
        KIVMathVector sum;
        for (int i = 0; i <= degree; ++i)
            for (int j = 0; i + j <= degree; ++j)
                for (int k = 0; i + j + k <= degree; ++k)
                    sum += random.Vector() * std::pow(p.x, i) * std::pow(p.y, j) * std::pow(p.z, k);
        return sum;
    };
}

TEST(MarshInterpolation, MeetsItsDataAndReproducesPolynomialsBelowItsOrder) {
    const auto points = RandomCube(200);
    for (int order = 0; order <= 6; ++order) {
        SCOPED_TRACE(order);
        const auto solver = DirectSolver(Pinpoints(points, Ripples));
        ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
        EXPECT_LT(MaxError(solver->GetResult(), points, Ripples), 1e-9);
        EXPECT_GT(solver->GetEnergy(), 0);
        EXPECT_FALSE(solver->IsUnderConstrained());
        if (order == 0) continue;
        EXPECT_LT(MaxError(solver->GetResult(), kElsewhere, Ripples), 0.05);

        solver->Init();
        solver->Load(Pinpoints(points, RandomPolynomial(order - 1)).Get());
        ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
        EXPECT_LT(MaxError(solver->GetResult(), kElsewhere, RandomPolynomial(order - 1)), 1e-9);
    }
}

TEST(MarshInterpolation, MeetsValuesAndFirstDerivatives) {
    Random random(3);
    std::vector<KIVMathMarshPinpointConstraint> constraints;
    for (const KIVMathPoint& p : RandomCube(15, 2, 100, 140)) {
        constraints.emplace_back(p, p + random.Vector());
        for (int axis = 0; axis < 3; ++axis)
            constraints.emplace_back(p, random.Vector(), axis == 0, axis == 1, axis == 2);
    }
    for (const int order : {2, 3, -1}) {
        SCOPED_TRACE(order);
        const auto solver = DirectSolver(Pinpoints(constraints));
        ASSERT_EQ(order > 0 ? solver->SolveTI(order, kMerge)
                            : solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.9, 1), 1, kMerge),
                  0);
        const auto moved = [&](const KIVMathPoint& p) { return p + ValueAt(solver->GetResult(), p); };
        for (const KIVMathMarshPinpointConstraint& constraint : constraints) {
            constexpr double kStep = 1e-5;
            const KIVMathPoint p = constraint.PntConverted();
            const KIVMathVector step = kStep * KIVMathVector(constraint.Idx(), constraint.Idy(), constraint.Idz());
            const KIVMathVector found =
                step == KIVMathVector() ? moved(p).AsVector() : (moved(p + step) - moved(p - step)) / (2 * kStep);
            EXPECT_LT((found - constraint.Value()).Norm(), 1e-4);
        }
    }
}

TEST(MarshInterpolation, MovesFewOrFlatPointsByTheirCommonTranslation) {
    const auto translation = [](const KIVMathPoint&) { return KIVMathVector(0.3, -0.2, 0.5); };
    const KIVMathPlane plane({0.2, 0.1, 0.4}, {1, 2, 3});
    for (const int count : {1, 2, 3, 50})
        for (const int order : {2, 3}) {
            SCOPED_TRACE(testing::Message() << count << " points, order " << order);
            std::vector<KIVMathPoint> points;
            for (const KIVMathPoint& p : RandomCube(count)) points.push_back(plane.EvalPoint(p.x, p.y));
            points.push_back(points.front());
            const auto solver = DirectSolver(Pinpoints(points, translation));
            ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
            EXPECT_TRUE(solver->IsUnderConstrained());
            EXPECT_LT(MaxError(solver->GetResult(), kElsewhere, translation), 1e-10);
        }
}

TEST(MarshInterpolation, FollowsAChangeOfUnitsAndOrigin) {
    const auto points = RandomCube(100);
    const auto reference = DirectSolver(Pinpoints(points, Ripples));
    for (const double factor : {1000.0, 1e-9, 1e9})
        for (const int order : {1, 3}) {
            const auto convert = [=](const KIVMathPoint& p) {
                return KIVMathPoint(factor * (p.AsVector() + KIVMathVector(7, -3, 20)));
            };
            std::vector<KIVMathMarshPinpointConstraint> constraints;
            for (const KIVMathPoint& p : points) constraints.emplace_back(convert(p), convert(p + Ripples(p)));
            const auto solver = DirectSolver(Pinpoints(constraints));
            ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
            ASSERT_EQ(reference->SolveTI(order, kMerge), 0);
            const auto convertedBack = [&](const KIVMathPoint& p) {
                return ValueAt(solver->GetResult(), convert(p)) / factor;
            };
            EXPECT_LT(MaxError(reference->GetResult(), kElsewhere, convertedBack), 1e-10) << factor << ' ' << order;
        }
}

TEST(MarshInterpolation, SparseAndDenseSystemsGiveTheSameFunction) {
    const auto points = FibonacciSphere(600);
    const KIVRef<KIVMathMarshExternFunction> kernel = CreateKIVMathMarshWedlandFunction(3, 0.4, 1);
    const std::unique_ptr<KIVMathMarshSolver> solvers[] = {DirectSolver(), DirectSolver(), DirectSolver()};
    const short levels[] = {15, 9, 8};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(levels[i]);
        TraceCapture trace;
        solvers[i]->SetLevel(levels[i]);
        solvers[i]->Load(Pinpoints(points, Ripples).Get());
        ASSERT_EQ(solvers[i]->SolveTI(kernel.Get(), 1, kMerge), 0);
        EXPECT_EQ(trace.Contains("FreezeProfil"), levels[i] >= 9);
        EXPECT_EQ(solvers[i]->GetCondNumberMinorant() > 0, levels[i] >= 9);
        EXPECT_LT(MaxError(solvers[i]->GetResult(), points, Ripples), 1e-12);
        EXPECT_LT(MaxError(solvers[i]->GetResult(), kElsewhere, solvers[0]->GetResult()), 1e-12);
        EXPECT_EQ(ValueAt(solvers[i]->GetResult(), {0, 0.5, 0}), KIVMathVector());
    }
}

TEST(MarshInterpolation, BasicSolverAgreesWithTheDirectOneAndItsCloneOutlivesIt) {
    const auto array = Pinpoints(RandomCube(80), Ripples);
    std::unique_ptr<KIVMathMarshBasicSolver> basic(KIVCreateMathMarshBasicSolver(nullptr));
    basic->Load(array.Get());
    ASSERT_EQ(basic->SolveTI(2, 0.001), 0);
    KIVMathMarshFunction* copy = nullptr;
    ASSERT_EQ(basic->GetResult()->Clone(copy, false), 0);
    const KIVRef<KIVMathMarshFunction> kept = copy;
    basic.reset();

    const auto direct = DirectSolver(array);
    ASSERT_EQ(direct->SolveTI(2, 0.001), 0);
    EXPECT_LT(MaxError(kept.Get(), kElsewhere, direct->GetResult()), 1e-13);
}

} // namespace
