#include "KIVMathMarshFunctionMultiResImp.h"
#include "KIVMathMarshSolverPriv.h"
#include "MarshProblems.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using SolverPtr = std::unique_ptr<KIVMathMarshSolver>;

const std::vector<KIVMathPoint> kElsewhere = RandomCube(20, 99);

/// A solver in which every setting that bears on the result is off its default; not yet solved.
SolverPtr ConfiguredSolver(int count, bool symmetric) {
    const auto coarse = DirectSolver(Pinpoints(RandomCube(5, 3), Ripples));
    std::vector<KIVRef<KIVMathMarshFunction>> terms;
    for (const int order : {1, 2}) {
        KIVMathMarshFunction* term = nullptr;
        if (coarse->SolveTI(order, 0) == 0 && coarse->GetResult()->Clone(term, 0) == 0) terms.emplace_back(term);
    }

    const KIVMathTransformation shear({1, 0.3, 0, 0, 2, 0, 0, 0, 1}, {1, 2, 3});
    const KIVMathPlane plane({0, 0, -0.1}, {0, 0, 1});
    SolverPtr solver(CreateKIVMathMarshSolver(nullptr, symmetric ? nullptr : &shear));
    solver->Load(Pinpoints(RandomCube(count), Ripples).Get());
    if (symmetric) {
        solver->LoadSymPlane(&plane);
        solver->Load(Pinpoints({{KIVMathPoint(0.5, 0.5, 0.5), KIVMathVector(0.2, 0, 1), 0, 0, 1}}).Get());
    } else {
        static_cast<KIVMathMarshSolverPriv&>(*solver).SetMetric(new KIVMathMarshMetric({3, 1, 0, 1, 2, 0, 0, 0, 1}));
    }
    solver->SetPreFunc(new KIVMathMarshFunctionMultiResImp(terms));
    solver->ActivatePreFunc(1);
    solver->SetMultiQuadC(0.05);
    solver->FreezeScale({0.2, 0.2, 0.2}, 0.6);
    solver->SetLevel(9);
    solver->SetScaleMaxDim(1e-3);
    return solver;
}

SolverPtr ThroughRecord(const KIVMathMarshSolver& solver) {
    KIVMathStream stream;
    EXPECT_TRUE(solver.IsStreamable());
    EXPECT_EQ(solver.Stream(stream), 0);
    SolverPtr read(CreateKIVMathMarshSolver(stream));
    EXPECT_FALSE(stream.IsFailed());
    EXPECT_EQ(stream.GetRemainingBytes(), 0U);
    return read;
}

SolverPtr Cloned(const KIVMathMarshSolver& solver) {
    KIVMathMarshSolver* copy = nullptr;
    EXPECT_EQ(solver.Clone(copy), 0);
    return SolverPtr(copy);
}

TEST(MarshRecord, ACopyEvaluatesAndSolvesAsTheOriginal) {
    for (const auto makeCopy : {ThroughRecord, Cloned})
        for (const bool symmetric : {false, true})
            for (const bool compact : {false, true}) {
                SCOPED_TRACE(testing::Message() << (makeCopy == Cloned) << symmetric << compact);
                const auto solve = [=](KIVMathMarshSolver& solver) {
                    return compact ? solver.SolveTI(CreateKIVMathMarshWedlandFunction(3, 1.2, 1), 2, 0.05)
                                   : solver.SolveTI(2, 0.05);
                };
                const SolverPtr original = ConfiguredSolver(80, symmetric);
                const SolverPtr early = makeCopy(*original);
                EXPECT_FALSE(early->IsDone());
                ASSERT_EQ(solve(*original), 0);
                const auto expectSame = [&](const KIVMathMarshSolver& copy) {
                    EXPECT_EQ(MaxError(copy.GetResult(), kElsewhere, original->GetResult()), 0);
                    EXPECT_EQ(copy.GetEnergy(), original->GetEnergy());
                    EXPECT_TRUE(copy.TooPunctualLoad());
                };
                ASSERT_EQ(solve(*early), 0);
                expectSame(*early);

                const SolverPtr late = makeCopy(*original);
                expectSame(*late);
                ASSERT_EQ(late->SolveTIAgain(0), 0);
                expectSame(*late);
                ASSERT_EQ(late->SolveTI(3, 0), 0);
                ASSERT_EQ(original->SolveTI(3, 0), 0);
                expectSame(*late);
            }
    EXPECT_EQ(ThroughRecord(*DirectSolver())->NumberOfPunctualLoad(), 0);
}

TEST(MarshRecord, ATruncatedRecordFailsAndADamagedOneDoesNoHarm) {
    const SolverPtr original = ConfiguredSolver(3, true);
    ASSERT_EQ(original->SolveTI(2, 0), 0);
    KIVMathStream whole;
    ASSERT_EQ(original->Stream(whole), 0);
    const std::vector<std::byte> bytes(whole.GetBytes().begin(), whole.GetBytes().end());

    const auto use = [](KIVMathStream& stream) {
        const SolverPtr solver(CreateKIVMathMarshSolver(stream));
        ValueAt(solver->GetResult(), {0.5, 0.5, 0.5});
        const int code = solver->SolveTIAgain(0);
        EXPECT_EQ(code == 0, solver->GetResult() != nullptr);
    };
    for (std::size_t place = 0; place < bytes.size(); ++place) {
        KIVMathStream truncated({bytes.begin(), bytes.begin() + place});
        use(truncated);
        EXPECT_TRUE(truncated.IsFailed()) << place;

        std::vector<std::byte> changed = bytes;
        changed[place] ^= place % 2 ? std::byte{0x7f} : std::byte{0xc0};
        KIVMathStream damaged(std::move(changed));
        use(damaged);
    }
}

TEST(MarshRecord, WritesNothingWhenALoadCannotBeStored) {
    const std::function<void(KIVMathMarshSolver&)> spoilers[] = {
        [](auto& solver) { solver.Load(PinpointArray::Adopt(CreateMarshPPCArray(0)).Get()); },
        [](auto& solver) { solver.Load(PinpointArray::Adopt(CreateMarshPPCArray(2)).Get()); },
        [](auto& solver) { solver.Load(KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(1)).Get()); },
    };
    for (const auto& spoil : spoilers) {
        const auto solver = DirectSolver(Pinpoints(kElsewhere, Ripples));
        spoil(*solver);
        KIVMathStream stream;
        EXPECT_EQ(solver->Stream(stream), 1);
        EXPECT_TRUE(stream.GetBytes().empty());
    }
}

TEST(MarshFunctionSum, AddsItsTermsAndItsCloneStandsAlone) {
    const auto solver = DirectSolver(Pinpoints(kElsewhere, Ripples));
    ASSERT_EQ(solver->SolveTI(3, 0), 0);
    KIVMathMarshFunction *term = nullptr, *clone = nullptr;
    ASSERT_EQ(solver->GetResult()->Clone(term, 0), 0);
    KIVMathMarshFunction* const terms[] = {term, term};
    const KIVRef<KIVMathMarshFunction> sum = new KIVMathMarshFunctionMultiResImp(terms, 2);
    ASSERT_EQ(sum->Clone(clone, 0), 0);
    const KIVRef<KIVMathMarshFunction> kept = clone;

    term->Init();
    const KIVMathPoint p(0.1, 0.2, 0.3);
    KIVMathVector value;
    EXPECT_EQ(sum->Evaluate(p, value), 101);
    for (const KIVMarshOrders orders : {KIVMarshOrders{}, {0, 1, 0}})
        EXPECT_EQ(ValueAt(clone, p, orders), 2 * ValueAt(solver->GetResult(), p, orders));
    EXPECT_EQ(clone->Evaluate(KIVMathPoint(std::nan(""), 0, 0), value), 1);
    EXPECT_EQ(clone->EvaluateDerivative(p, -1, 0, 0, value), 33);
}

} // namespace
