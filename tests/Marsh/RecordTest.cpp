#include "KIVMathMarshFunctionImp.h"
#include "KIVMathMarshFunctionMultiResImp.h"
#include "KIVMathMarshSolverPriv.h"
#include "MarshProblems.h"
#include "MarshRecords.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>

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
        EXPECT_EQ(!solver, stream.IsFailed());
        if (!solver) return;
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

using Bytes = std::vector<std::byte>;

/// A value as the record stream stores it: its type's tag, then its bytes.
template <class T>
Bytes Field(char tag, T value) {
    Bytes bytes(1 + sizeof value, std::byte(tag));
    std::memcpy(&bytes[1], &value, sizeof value);
    return bytes;
}

Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes RecordOf(const KIVMathMarshSolver& solver) {
    KIVMathStream stream;
    EXPECT_EQ(solver.Stream(stream), 0);
    return {stream.GetBytes().begin(), stream.GetBytes().end()};
}

Bytes RecordOf(const KIVMathMarshFunction& function) {
    KIVMathStream stream;
    EXPECT_EQ(function.Stream(stream), 0);
    return {stream.GetBytes().begin(), stream.GetBytes().end()};
}

/// Where the part is in the whole, which must hold it once.
std::size_t PlaceOf(const Bytes& part, const Bytes& whole) {
    const auto found = std::search(whole.begin(), whole.end(), part.begin(), part.end());
    EXPECT_NE(found, whole.end());
    EXPECT_EQ(std::search(found + 1, whole.end(), part.begin(), part.end()), whole.end());
    return found - whole.begin();
}

Bytes Replaced(Bytes whole, const Bytes& part, const Bytes& replacement) {
    const std::size_t place = PlaceOf(part, whole);
    EXPECT_EQ(part.size(), replacement.size());
    std::copy(replacement.begin(), replacement.end(), whole.begin() + static_cast<std::ptrdiff_t>(place));
    return whole;
}

// Each damage changes one field of a record that reads, found by its type and value. The kernel tags, the kernel
// level of a new solver and the flag of a basic solver's record are the writer's.
TEST(MarshRecord, RefusesAFieldThatCannotHoldOrDisagrees) {
    constexpr double kSupport = 1.5;
    constexpr short kWendlandTag = 2, kPowerTag = 1, kKernelLevel = 2;
    constexpr unsigned char kBasicSolverFollows = 64;
    const SolverPtr compact = DirectSolver(Pinpoints(RandomCube(20), Ripples));
    ASSERT_EQ(compact->SolveTI(CreateKIVMathMarshWedlandFunction(3, kSupport, 1), 1, 0), 0);
    const Bytes compactRecord = RecordOf(*compact);
    const double scale = compact->GetFunction()->GetScale();
    const SolverPtr global = DirectSolver(Pinpoints(RandomCube(20), Ripples));
    ASSERT_EQ(global->SolveTI(2, 0), 0);
    const Bytes globalRecord = RecordOf(*global);

    const Bytes wendland = Field('S', kWendlandTag) + Field('L', 0) + Field('D', kSupport);
    const auto flags = [](int extra) {
        return Field('S', kKernelLevel) + Field('U', static_cast<unsigned char>(kBasicSolverFollows | extra));
    };
    const Bytes orderTwo = Field('S', kPowerTag) + Field('L', 2);
    const struct {
        const char* name;
        const Bytes& record;
        Bytes field;
        Bytes damaged;
    } damages[] = {
        {"Wendland to power", compactRecord, wendland, Field('S', kPowerTag) + Field('L', 0) + Field('D', kSupport)},
        {"frame scale 1e-300", compactRecord, Field('D', scale), Field('D', 1e-300)},
        {"support 1e300", compactRecord, wendland, Field('S', kWendlandTag) + Field('L', 0) + Field('D', 1e300)},
        {"kernel order 3 for a function of order 2", globalRecord, orderTwo, Field('S', kPowerTag) + Field('L', 3)},
        {"flag bit 1", globalRecord, flags(0), flags(1)},
        {"flag bit 4", globalRecord, flags(0), flags(4)},
        {"flag bit 128", globalRecord, flags(0), flags(128)},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        KIVMathStream whole(damage.record);
        EXPECT_NE(SolverPtr(CreateKIVMathMarshSolver(whole)), nullptr);
        KIVMathStream damaged(Replaced(damage.record, damage.field, damage.damaged));
        EXPECT_EQ(SolverPtr(CreateKIVMathMarshSolver(damaged)), nullptr);
        EXPECT_TRUE(damaged.IsFailed());
    }
}

/// Runs the work on a new thread that has only this much stack, and waits for it.
void RunOnSmallStack(const std::function<void()>& work) {
    constexpr std::size_t kStackBytes = 128 * 1024;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

/// The record of a solver whose function holds `count` functions in all: an empty one inside `count - 2` wrappers,
/// inside the solver's own function as its pre-function.
Bytes NestedRecord(const std::function<KIVRef<KIVMathMarshFunction>(KIVMathMarshFunction*)>& wrap, int count) {
    const KIVRef<KIVMathMarshFunction> inner = new KIVMathMarshFunctionImp;
    const SolverPtr solver = DirectSolver();
    solver->SetPreFunc(inner.Get());
    const Bytes innerRecord = RecordOf(*inner), solverRecord = RecordOf(*solver),
                wrapperRecord = RecordOf(*wrap(inner.Get()));
    const std::size_t inSolver = PlaceOf(innerRecord, solverRecord), inWrapper = PlaceOf(innerRecord, wrapperRecord);
    const auto cut = [](const Bytes& bytes, std::size_t from, std::size_t to) {
        return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const Bytes before = cut(wrapperRecord, 0, inWrapper),
                after = cut(wrapperRecord, inWrapper + innerRecord.size(), wrapperRecord.size());
    Bytes nested = cut(solverRecord, 0, inSolver);
    for (int i = 2; i < count; ++i) nested = nested + before;
    nested = nested + innerRecord;
    for (int i = 2; i < count; ++i) nested = nested + after;
    return nested + cut(solverRecord, inSolver + innerRecord.size(), solverRecord.size());
}

TEST(MarshRecord, ReadsNestedFunctionsOnASmallStackUpToItsDepth) {
    const auto inPreFunction = [](KIVMathMarshFunction* function) -> KIVRef<KIVMathMarshFunction> {
        KIVMathMarshFunctionImp::Setup setup;
        setup.preFunction = function;
        return new KIVMathMarshFunctionImp(std::move(setup));
    };
    const auto inSum = [](KIVMathMarshFunction* function) -> KIVRef<KIVMathMarshFunction> {
        return new KIVMathMarshFunctionMultiResImp(&function, 1);
    };
    for (const auto& wrap : {std::function(inPreFunction), std::function(inSum)})
        for (const int count : {2, kiv::kMaxRecordDepth, kiv::kMaxRecordDepth + 1, 999}) {
            SCOPED_TRACE(count);
            KIVMathStream stream(NestedRecord(wrap, count));
            bool read = false;
            RunOnSmallStack([&] { read = SolverPtr(CreateKIVMathMarshSolver(stream)) != nullptr; });
            EXPECT_EQ(read, count <= kiv::kMaxRecordDepth);
            EXPECT_EQ(stream.IsFailed(), !read);
        }
}

TEST(MarshRecord, WritesNothingWhenFunctionsNestTooDeep) {
    KIVRef<KIVMathMarshFunction> function = new KIVMathMarshFunctionImp;
    const SolverPtr solver = DirectSolver();
    for (int count = 2; count <= kiv::kMaxRecordDepth + 1; ++count) {
        solver->SetPreFunc(function.Get());
        EXPECT_EQ(solver->IsStreamable(), count <= kiv::kMaxRecordDepth) << count;
        KIVMathMarshFunction* const term = function.Get();
        function = new KIVMathMarshFunctionMultiResImp(&term, 1);
    }
    KIVMathStream stream;
    EXPECT_EQ(solver->Stream(stream), 1);
    EXPECT_TRUE(stream.GetBytes().empty());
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
