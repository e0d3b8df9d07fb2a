/*
 * Checks that a solver or function written to a KIVMathStream reads back as an object that
 * evaluates, solves and writes itself the same, and that records which cannot hold are refused.
 * The helpers build solvers in chosen states, turn them into bytes and back, and reduce what they
 * compute to bit patterns, so that round trips are compared exactly and not to a tolerance. Damage
 * is done by searching a good record for the bytes of a typed field and swapping them, which needs
 * no knowledge of offsets. Further tests hold stored records against the values in their text
 * files, nest functions up to and beyond kiv::kMaxRecordDepth, and check sums of functions.
 */
#include "KIVMathMarshFunctionImp.h"
#include "KIVMathMarshFunctionMultiResImp.h"
#include "KIVMathMarshSolverPriv.h"
#include "MarshProblems.h"
#include "MarshRecords.h"
#include "MultiResolutionProblems.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace support;
using SolverPtr = std::unique_ptr<KIVMathMarshSolver>;

// Shared probe points. Solvers compared at them are fitted to other RandomCube sets, so agreement
// is tested away from the fitted points; two tests near the end use them as loads instead.
const std::vector<KIVMathPoint> kElsewhere = RandomCube(20, 99);

/// A solver in which every setting that bears on the result is off its default; not yet solved.
SolverPtr ConfiguredSolver(int count, bool symmetric) {
    // A small fit whose results at orders 1 and 2 become the terms of the pre-function below.
    const auto coarse = DirectSolver(Pinpoints(RandomCube(5, 3), Ripples));
    std::vector<KIVRef<KIVMathMarshFunction>> terms;
    for (const int order : {1, 2}) {
        // The term is a clone, so it does not depend on coarse, which solves again at the next
        // order and ends with this function.
        KIVMathMarshFunction* term = nullptr;
        if (coarse->SolveTI(order, 0) == 0 && coarse->GetResult()->Clone(term, 0) == 0) terms.emplace_back(term);
    }

    const KIVMathTransformation shear({1, 0.3, 0, 0, 2, 0, 0, 0, 1}, {1, 2, 3});
    const KIVMathPlane plane({0, 0, -0.1}, {0, 0, 1});
    // The shear and the metric go with the plain case, the symmetry plane and the derivative
    // constraint with the symmetric one, so the two values of the flag cover all four between
    // them.
    SolverPtr solver(CreateKIVMathMarshSolver(nullptr, symmetric ? nullptr : &shear));
    solver->Load(Pinpoints(RandomCube(count), Ripples).Get());
    if (symmetric) {
        solver->LoadSymPlane(&plane);
        solver->Load(Pinpoints({{KIVMathPoint(0.5, 0.5, 0.5), KIVMathVector(0.2, 0, 1), 0, 0, 1}}).Get());
    } else {
        // The matrix is symmetric and positive definite, as its leading minors 3, 3*2 - 1*1 = 5
        // and 5 show, so it can serve as a metric.
        static_cast<KIVMathMarshSolverPriv&>(*solver).SetMetric(new KIVMathMarshMetric({3, 1, 0, 1, 2, 0, 0, 0, 1}));
    }
    // Setting the pre-function and switching it on are separate states of the solver, and a copy
    // has to carry both.
    solver->SetPreFunc(new KIVMathMarshFunctionMultiResImp(terms));
    solver->ActivatePreFunc(1);
    solver->SetMultiQuadC(0.05);
    solver->FreezeScale({0.2, 0.2, 0.2}, 0.6);
    solver->SetLevel(9);
    solver->SetScaleMaxDim(1e-3);
    return solver;
}

// Writes the solver and reads it back from the same stream. No bytes may remain, which shows that
// the reader takes exactly what the writer put there. The checks are EXPECT and not ASSERT,
// because ASSERT can only be used in a function that returns void. The signature matches that of
// Cloned, so a test can loop over the two.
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

// Runs eight cases: record or clone, plain or symmetric, power or compact kernel. In each, one
// copy is taken before the solve and one after it, because the first proves that the inputs are
// carried and the second that the fitted state is.
TEST(MarshRecord, ACopyEvaluatesAndSolvesAsTheOriginal) {
    for (const auto makeCopy : {ThroughRecord, Cloned})
        for (const bool symmetric : {false, true})
            for (const bool compact : {false, true}) {
                // The flags are printed one after another: "truefalsetrue" is the clone of the
                // plain solver with the compact kernel.
                SCOPED_TRACE(testing::Message() << (makeCopy == Cloned) << symmetric << compact);
                const auto solve = [=](KIVMathMarshSolver& solver) {
                    return compact ? solver.SolveTI(CreateKIVMathMarshWedlandFunction(3, 1.2, 1), 2, 0.05)
                                   : solver.SolveTI(2, 0.05);
                };
                const SolverPtr original = ConfiguredSolver(80, symmetric);
                // Taken before the solve, this copy has only loads and settings. It must reach the
                // very result of the original by its own solve, so a setting lost on the way shows
                // up as a difference.
                const SolverPtr early = makeCopy(*original);
                EXPECT_FALSE(early->IsDone());
                ASSERT_EQ(solve(*original), 0);
                // Reads the original at the moment of the call, so the original must have been
                // brought to the same stage as the copy first. The error must be exactly 0, not
                // merely small.
                const auto expectSame = [&](const KIVMathMarshSolver& copy) {
                    EXPECT_EQ(MaxError(copy.GetResult(), kElsewhere, original->GetResult()), 0);
                    EXPECT_EQ(copy.GetEnergy(), original->GetEnergy());
                    EXPECT_TRUE(copy.TooPunctualLoad());
                };
                ASSERT_EQ(solve(*early), 0);
                expectSame(*early);

                // This copy is compared before it solves anything, so its result and energy can
                // only come from what was copied.
                const SolverPtr late = makeCopy(*original);
                expectSame(*late);
                // Only the copy solves again, and it must still equal the original: it has to hold
                // what a repeated solve needs, not just the fitted function.
                ASSERT_EQ(late->SolveTIAgain(0), 0);
                expectSame(*late);
                // A new order makes both solve afresh from their loads. The original has to follow
                // before the comparison, since expectSame looks at its present result.
                ASSERT_EQ(late->SolveTI(3, 0), 0);
                ASSERT_EQ(original->SolveTI(3, 0), 0);
                expectSame(*late);
            }
    // The edge case of a solver without loads: it can be written, and reads back with none.
    EXPECT_EQ(ThroughRecord(*DirectSolver())->NumberOfPunctualLoad(), 0);
}

TEST(MarshRecord, ATruncatedRecordFailsAndADamagedOneDoesNoHarm) {
    // Three points keep the record short. The loop below reads two streams for each byte and
    // copies the record for each, so its cost grows with the square of the length.
    const SolverPtr original = ConfiguredSolver(3, true);
    ASSERT_EQ(original->SolveTI(2, 0), 0);
    KIVMathStream whole;
    ASSERT_EQ(original->Stream(whole), 0);
    const std::vector<std::byte> bytes(whole.GetBytes().begin(), whole.GetBytes().end());

    // A read must either give a solver or mark the stream as failed, not both and not neither. A
    // solver that was read is then put to work: it is evaluated, with the value ignored because
    // damage may have changed it, and solved again, where success must go with a result and
    // failure with none.
    const auto use = [](KIVMathStream& stream) {
        const SolverPtr solver(CreateKIVMathMarshSolver(stream));
        EXPECT_EQ(!solver, stream.IsFailed());
        if (!solver) return;
        ValueAt(solver->GetResult(), {0.5, 0.5, 0.5});
        const int code = solver->SolveTIAgain(0);
        EXPECT_EQ(code == 0, solver->GetResult() != nullptr);
    };
    // The prefix lengths run from 0, an empty stream, to one byte short of the record, so each of
    // them lacks something and must fail.
    for (std::size_t place = 0; place < bytes.size(); ++place) {
        KIVMathStream truncated({bytes.begin(), bytes.begin() + place});
        use(truncated);
        EXPECT_TRUE(truncated.IsFailed()) << place;

        std::vector<std::byte> changed = bytes;
        // An exclusive or with a mask that is not 0 changes the byte for certain. At an even place
        // the top two bits flip, at an odd one the low seven: 0x02 becomes 0xc2 or 0x7d.
        changed[place] ^= place % 2 ? std::byte{0x7f} : std::byte{0xc0};
        KIVMathStream damaged(std::move(changed));
        // No failure is demanded here, since a changed coefficient still makes a readable record;
        // only the consistency that the lambda checks must hold.
        use(damaged);
    }
}

using Bytes = std::vector<std::byte>;

/// A value as the record stream stores it: its type's tag, then its bytes.
template <class T>
Bytes Field(char tag, T value) {
    // The whole buffer is filled with the tag, then all but its first byte is overwritten with the
    // value in the machine's byte order. T is deduced from the argument and sets the length, so
    // the argument's type must fit the tag: 'D' needs 0.0, because a plain 0 would give the bytes
    // of an int.
    Bytes bytes(1 + sizeof value, std::byte(tag));
    std::memcpy(&bytes[1], &value, sizeof value);
    return bytes;
}

Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

/// The fields of Wendland's kernel in a record: the writer's tag, the order, which it writes as 0, and the support.
Bytes WendlandFields(double support, int order = 0) {
    // With a short of 2 bytes and an int of 4 the three fields take 3 + 5 + 9 = 17 bytes.
    // Searching for them together is far less likely to hit a chance match than searching for the
    // support alone.
    constexpr short kWendlandTag = 2;
    return Field('S', kWendlandTag) + Field('L', order) + Field('D', support);
}

// For solvers that must be writable. Where a refusal is a possible outcome, the overload that
// hands out the code is used instead.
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
    // The second search starts one byte on, so a match that overlaps the first counts too. A field
    // found twice would leave open which of them Replaced changes.
    EXPECT_EQ(std::search(found + 1, whole.end(), part.begin(), part.end()), whole.end());
    return found - whole.begin();
}

// Part and replacement must have the same size, so that the fields behind them keep their places
// and the record differs in this one value only.
Bytes Replaced(Bytes whole, const Bytes& part, const Bytes& replacement) {
    const std::size_t place = PlaceOf(part, whole);
    EXPECT_EQ(part.size(), replacement.size());
    std::copy(replacement.begin(), replacement.end(), whole.begin() + static_cast<std::ptrdiff_t>(place));
    return whole;
}

/// A solver, or a function, whose record is to be written and read.
struct Recorded {
    // At most one of the two is set, and the users look at the solver first. Both are empty when a
    // read has failed.
    SolverPtr solver;
    KIVRef<KIVMathMarshFunction> function;
};

/// The values and first derivatives at the probes, with their codes, bit for bit; empty without a function.
std::vector<std::uint64_t> Bits(const KIVMathMarshFunction* function) {
    // Each of the 20 probes gives 2 * (1 code + 3 components) words, so 160 in all. Comparing bit
    // patterns and not doubles lets a NaN equal the same NaN and tells 0 from -0.
    std::vector<std::uint64_t> bits;
    if (!function) return bits;
    for (const KIVMathPoint& point : kElsewhere)
        for (const KIVMarshOrders orders : {KIVMarshOrders{}, {0, 1, 0}}) {
            // Declared inside the loop, so a call that fails cannot show the value of the call
            // before it.
            KIVMathVector value;
            bits.push_back(orders.Total() ? function->EvaluateDerivative(point, orders.x, orders.y, orders.z, value)
                                          : function->Evaluate(point, value));
            for (const double component : {value.x, value.y, value.z})
                bits.push_back(std::bit_cast<std::uint64_t>(component));
        }
    return bits;
}

// A solver with a result and a pre-function gives 160 + 160 + 4 = 324 words, one without the
// pre-function 164. A function lost in the round trip therefore changes the length, and the
// vectors differ.
std::vector<std::uint64_t> Bits(const KIVMathMarshSolver& solver) {
    std::vector<std::uint64_t> bits = Bits(solver.GetResult());
    const std::vector<std::uint64_t> preFunction = Bits(solver.GetPreFunc());
    bits.insert(bits.end(), preFunction.begin(), preFunction.end());
    for (const double value :
         {solver.GetEnergy(), static_cast<double>(solver.IsDone()), static_cast<double>(solver.IsActivatePreFunc()),
          static_cast<double>(solver.NumberOfPunctualLoad())})
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

// Hands the code to the caller and returns the bytes even after a refusal, so that the caller can
// check that nothing was written.
Bytes RecordOf(const Recorded& recorded, int& code) {
    KIVMathStream stream;
    code = recorded.solver ? recorded.solver->Stream(stream) : recorded.function->Stream(stream);
    return {stream.GetBytes().begin(), stream.GetBytes().end()};
}

/// What the record reads back to: a solver or a function, or neither.
Recorded ReadBack(const Bytes& record, bool asSolver) {
    KIVMathStream stream(record);
    Recorded read;
    if (asSolver)
        read.solver.reset(CreateKIVMathMarshSolver(stream));
    else
        read.function = kiv::ReadMarshFunction(stream);
    // Having neither object must coincide with a failed stream, whichever of the two was asked
    // for.
    EXPECT_EQ(stream.IsFailed(), !read.solver && !read.function);
    EXPECT_EQ(stream.GetRemainingBytes(), 0U);
    return read;
}

/// After the solve, which gives that code.
SolverPtr Solved(SolverPtr solver, const std::function<int(KIVMathMarshSolver&)>& solve, int code = 0) {
    // Takes the solver over and hands it back, so a state can be written as one expression. The
    // code is the one the solve must return, which need not be 0: states after a failed solve are
    // tested as well.
    EXPECT_EQ(solve(*solver), code);
    return solver;
}

/// A direct solver of the pinpoints that fits what the function leaves, solved at order 2.
SolverPtr OverPreFunction(const KIVRef<KIVMathMarshFunction>& function) {
    SolverPtr solver = DirectSolver(Pinpoints(RandomCube(12, 5), Ripples));
    // The pre-function must be set and switched on before the solve, because the fit is made to
    // what it leaves over.
    solver->SetPreFunc(function.Get());
    solver->ActivatePreFunc(1);
    return Solved(std::move(solver), [](auto& s) { return s.SolveTI(2, 0); });
}

// A copy independent of the solver, so it may be taken from a temporary that is gone at the end of
// the statement, as in ResultOf(*atOrder(2)).
KIVRef<KIVMathMarshFunction> ResultOf(const KIVMathMarshSolver& solver) {
    KIVMathMarshFunction* copy = nullptr;
    EXPECT_EQ(solver.GetResult()->Clone(copy, 1), 0);
    return copy;
}

/// The last of `count` solves, each of which takes the result of the one before as its pre-function: its record holds
/// `count` functions, one in another.
SolverPtr DirectChain(int count) {
    const auto points = RandomCube(8, 11);
    SolverPtr solver;
    KIVRef<KIVMathMarshFunction> previous;
    // With a count of 2, the first pass solves without a pre-function and the second takes a clone
    // of that result: two functions, one in the other. The clone taken in the last pass is not
    // used.
    for (int k = 0; k < count; ++k) {
        solver = DirectSolver(Pinpoints(points, Ripples));
        if (previous) {
            solver->SetPreFunc(previous.Get());
            solver->ActivatePreFunc(1);
        }
        // The null solver makes the caller's ASSERT_TRUE fail, so a chain that broke off is not
        // mistaken for a shorter one.
        if (solver->SolveTI(1, 0) != 0) return nullptr;
        previous = ResultOf(*solver);
    }
    return solver;
}

/// The result of `runs` multi-resolution fits, each of which takes the result of the one before as its jump: a sum
/// that holds the one before, `runs + 1` functions deep.
KIVRef<KIVMathMarshFunction> RefinedFit(int runs) {
    const auto points = RandomCube(30, 13);
    KIVRef<KIVMathMarshFunction> previous;
    const TraceCapture quiet;
    for (int k = 0; k < runs; ++k) {
        const auto fit = Approximation(points, Ripple, 0.2, 1e-2);
        fit->SetMaxLevel(1);
        // Null in the first pass, so the first fit starts without a jump.
        fit->SetJump(previous.Get());
        if (fit->Run() != 0) return {};
        previous = fit->GetResult();
    }
    return previous;
}

// Each state that Stream writes reads back bit for bit, and writes the same record again; each other one is refused by
// IsStreamable and Stream alike, which write nothing.
TEST(MarshRecord, WhatStreamWritesReadsBackBitForBitAndWhatItRefusesIsNotStreamable) {
    // Each call makes a new solver, because the states below go on to change theirs.
    const auto pins = [](int count = 30) { return DirectSolver(Pinpoints(RandomCube(count, 2), Ripples)); };
    const auto atOrder = [&](int order) { return Solved(pins(), [=](auto& s) { return s.SolveTI(order, 0); }); };
    const auto wendland = [](double support) { return CreateKIVMathMarshWedlandFunction(3, support, 1); };
    // Without the second solve, the solver holds a constant that its function was not fitted with.
    // The record then has to keep the two apart; with one shared value the function read back
    // would evaluate differently.
    const auto changedAfter = [&](int order, double constant, bool again) {
        SolverPtr solver = Solved(pins(12), [=](auto& s) { return s.SolveTI(order, 0); });
        EXPECT_EQ(solver->SetMultiQuadC(constant), 0);
        if (again) {
            EXPECT_EQ(solver->SolveTIAgain(0), 0);
        }
        return solver;
    };
    const auto large = [](KIVMathMarshSolver* solver, int count) {
        solver->Load(Pinpoints(RandomCube(count, 21), Ripples).Get());
        return SolverPtr(solver);
    };
    const auto linear = [&] {
        SolverPtr solver = pins();
        const auto constraints = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1));
        const KIVMathVector coefficients[] = {{1, 0, 0}, {-1, 0, 0}};
        constraints->SetConstraint(0, Pinpoints(RandomCube(2, 9), Ripples).Detach(), coefficients, 1);
        solver->Load(constraints.Get());
        return Solved(std::move(solver), [](auto& s) { return s.SolveTI(2, 0); });
    };
    const KIVMathPlane plane({0, 0, -0.1}, {0, 0, 1});

    // The states are kept as factories and built one at a time in the loop at the end. Checks that
    // fail while a state is being built are thus reported under its name.
    std::vector<std::pair<std::string, std::function<Recorded()>>> states;
    // The stored closure copies make, which would otherwise dangle once add returns. The builders
    // that make refers to are locals of this test and outlive the loop that calls it.
    const auto add = [&](std::string name, std::function<SolverPtr()> make) {
        states.emplace_back(std::move(name), [=] { return Recorded{make(), {}}; });
    };
    const auto addFunction = [&](std::string name, std::function<KIVRef<KIVMathMarshFunction>()> make) {
        states.emplace_back(std::move(name), [=] { return Recorded{nullptr, make()}; });
    };
    // The factories run after this loop has ended, so they capture the order by value.
    for (int order = 0; order <= 6; ++order) {
        const std::string at = " at order " + std::to_string(order);
        add("power kernel" + at, [=] { return atOrder(order); });
        add("constant set before" + at, [=] {
            SolverPtr solver = pins();
            solver->SetMultiQuadC(0.05);
            return Solved(std::move(solver), [=](auto& s) { return s.SolveTI(order, 0); });
        });
        add("constant changed after" + at, [=] { return changedAfter(order, 0.2, false); });
        add("constant changed after, solved again" + at, [=] { return changedAfter(order, 0.2, true); });
        add("pre-function" + at, [=] {
            // OverPreFunction has already solved at order 2. The second solve replaces that
            // result, with the pre-function still switched on.
            SolverPtr solver = OverPreFunction(ResultOf(*atOrder(2)));
            return Solved(std::move(solver), [=](auto& s) { return s.SolveTI(order, 0); });
        });
        add("frozen scale" + at, [=] {
            SolverPtr solver = pins();
            solver->FreezeScale({0.2, 0.2, 0.2}, 0.6);
            return Solved(std::move(solver), [=](auto& s) { return s.SolveTI(order, 0); });
        });
        add("symmetric frame" + at, [=] {
            SolverPtr solver = pins();
            solver->LoadSymPlane(&plane);
            return Solved(std::move(solver), [=](auto& s) { return s.SolveTI(order, 0); });
        });
        add("metric" + at, [=] {
            SolverPtr solver = pins();
            static_cast<KIVMathMarshSolverPriv&>(*solver).SetMetric(
                new KIVMathMarshMetric({3, 1, 0, 1, 2, 0, 0, 0, 1}));
            return Solved(std::move(solver), [=](auto& s) { return s.SolveTI(order, 0); });
        });
        add("linear constraint" + at, linear);
        addFunction("result" + at, [=] { return ResultOf(*atOrder(order)); });
    }
    add("derivative constraints", [] {
        SolverPtr solver = DirectSolver(Pinpoints({{KIVMathPoint(0.5, 0.5, 0.5), KIVMathVector(0.2, 0, 1), 0, 0, 1}}));
        solver->Load(Pinpoints(RandomCube(20, 4), Ripples).Get());
        return Solved(std::move(solver), [](auto& s) { return s.SolveTI(3, 0); });
    });
    add("a kernel handed on to a solver of another constant", [&] {
        // Kept in a variable so that it lives through the solve below, which uses a kernel that
        // belongs to its function.
        const SolverPtr first = atOrder(0);
        SolverPtr solver = pins(12);
        solver->SetMultiQuadC(0.3);
        auto* kernel = static_cast<const KIVMathMarshFunctionImp*>(first->GetFunction())->GetExternFunction();
        return Solved(std::move(solver), [=](auto& s) { return s.SolveTI(kernel, 1, 0); });
    });
    for (const double support : {0.5, 1.5, 4.0})
        add("Wendland's kernel of support " + std::to_string(support),
            [=] { return Solved(pins(), [=](auto& s) { return s.SolveTI(wendland(support), 1, 0); }); });
    // Support and kernel scale grow together, so in units of the scale this is the kernel of
    // support 1.
    add("Wendland's kernel of support 1e30 at a kernel scale as large",
        [=] { return Solved(pins(), [=](auto& s) { return s.SolveTI(wendland(1e30), 1e30, 0); }); });
    // Lengths whose squares are not normal numbers, with the codes of their solves. A small Wendland support is a
    // kernel's own affair; a frozen factor or a kernel scale that small leaves points whose squared distances in the
    // frame lose their digits or vanish, and the solve refuses them.
    const struct {
        const char* name;
        // Squared, 1e-160 gives 1e-320, a subnormal number with few digits left; 1e-300 gives 0;
        // and 1e160 overflows to infinity.
        double length;
        int code;
    } lengths[] = {
        {"Wendland support", 1e-160, 0}, {"Wendland support", 1e-300, 1}, {"Wendland support", 1e160, 100},
        {"frozen factor", 1e-160, 666},  {"frozen factor", 1e-300, 666},  {"frozen factor", 1e160, 666},
        {"kernel scale", 1e-160, 666},   {"kernel scale", 1e-300, 666},   {"kernel scale", 1e160, 666},
    };
    // The name is built from the exponent, as in "frozen factor of 1e-160". The kind is copied
    // into a string of its own, since the factory runs after this loop.
    for (const auto& [kind, length, code] : lengths)
        add(std::string(kind) + " of 1e" + std::to_string(std::lround(std::log10(length))),
            [=, kind = std::string(kind)] {
                SolverPtr solver = pins();
                if (kind == "frozen factor") solver->FreezeScale({0.5, 0.5, 0.5}, length);
                return Solved(
                    std::move(solver),
                    [=](auto& s) {
                        // The row's kind decides which one length is extreme. The kernel scale is
                        // tried with an ordinary support of 1.5, and the frozen factor with the
                        // power kernel at order 1.
                        if (kind == "Wendland support") return s.SolveTI(wendland(length), 1, 0);
                        return kind == "kernel scale" ? s.SolveTI(wendland(1.5), length, 0) : s.SolveTI(1, 0);
                    },
                    code);
            });
    // Left unsolved, so this state tries the solver as loaded. The next one solves such a solver
    // and keeps only its result, inside a direct solver.
    add("multipole solver", [&] { return large(CreateKIVMathMarshSolverFMM(nullptr, 1e-4, nullptr, 1), 400); });
    add("multipole result as pre-function", [&] {
        return OverPreFunction(ResultOf(*Solved(large(CreateKIVMathMarshSolverFMM(nullptr, 1e-4, nullptr, 1), 400),
                                                [](auto& s) { return s.SolveTI(2, 0); })));
    });
    add("partition of unity", [&] {
        return Solved(large(CreateKIVMathMarshSolverPUM(nullptr, nullptr), 500),
                      [](auto& s) { return s.SolveTI(2, 0); });
    });
    add("partition-of-unity result as pre-function", [&] {
        return OverPreFunction(ResultOf(*Solved(large(CreateKIVMathMarshSolverPUM(nullptr, nullptr), 500),
                                                [](auto& s) { return s.SolveTI(2, 0); })));
    });
    add("sparse system", [=] {
        return Solved(DirectSolver(Pinpoints(RandomCube(300, 5), Ripples)),
                      [=](auto& s) { return s.SolveTI(wendland(0.3), 1, 0); });
    });
    addFunction("multi-resolution result", [] { return RefinedFit(1); });
    add("multi-resolution result as pre-function", [] { return OverPreFunction(RefinedFit(1)); });
    // The last two depths lie on either side of the limit: the deepest chain that may be written
    // and the first that may not.
    for (const int depth : {2, 32, 33, kiv::kMaxRecordDepth, kiv::kMaxRecordDepth + 1}) {
        add("chain of solves " + std::to_string(depth) + " deep", [=] { return DirectChain(depth); });
        // RefinedFit nests one function more than it has runs, hence depth - 1.
        if (depth <= 33)
            addFunction("chain of fits " + std::to_string(depth) + " deep", [=] { return RefinedFit(depth - 1); });
    }

    for (const auto& [name, make] : states) {
        SCOPED_TRACE(name);
        const Recorded original = make();
        ASSERT_TRUE(original.solver || original.function);
        const bool streamable = original.solver ? original.solver->IsStreamable()
                                                : original.function->IsStreamable(KIVZMDStreamVersionOfNZMDSaved());
        int code = 0;
        const Bytes record = RecordOf(original, code);
        // The code of Stream and the answer of IsStreamable must agree in each state, whichever
        // way it goes, so the table need not say which states are refused.
        EXPECT_EQ(code == 0, streamable);
        if (code != 0) {
            // A refusal must come before the first byte, so that a caller's stream is not left
            // with half a record. There is nothing to read back then.
            EXPECT_TRUE(record.empty());
            continue;
        }
        const Recorded read = ReadBack(record, original.solver != nullptr);
        ASSERT_TRUE(read.solver || read.function);
        EXPECT_EQ(read.solver ? Bits(*read.solver) : Bits(read.function.Get()),
                  original.solver ? Bits(*original.solver) : Bits(original.function.Get()));
        int again = 0;
        // Writing the copy must give the same bytes, which also covers fields that have no
        // influence on the values at the probes.
        EXPECT_EQ(RecordOf(read, again), record);
    }
}

// Each damage changes one field of a record that reads, found by its type and value. The kernel tags, the kernel
// level of a new solver and the flag of a basic solver's record are the writer's.
TEST(MarshRecord, RefusesAFieldThatCannotHoldOrDisagrees) {
    constexpr double kSupport = 1.5;
    constexpr short kPowerTag = 1, kKernelLevel = 2;
    constexpr unsigned char kBasicSolverFollows = 64;
    const SolverPtr compact = DirectSolver(Pinpoints(RandomCube(20), Ripples));
    ASSERT_EQ(compact->SolveTI(CreateKIVMathMarshWedlandFunction(3, kSupport, 1), 1, 0), 0);
    const Bytes compactRecord = RecordOf(*compact);
    // The scale is asked of the solver and not written down, since the search in the record needs
    // its exact bits.
    const double scale = compact->GetFunction()->GetScale();
    const SolverPtr global = DirectSolver(Pinpoints(RandomCube(20), Ripples));
    ASSERT_EQ(global->SolveTI(2, 0), 0);
    const Bytes globalRecord = RecordOf(*global);

    const Bytes wendland = WendlandFields(kSupport);
    // The short in front of the flag byte only lengthens the search pattern. The extra bit is
    // added to the flag that is there already: flags(4) holds 64 | 4 = 68.
    const auto flags = [](int extra) {
        return Field('S', kKernelLevel) + Field('U', static_cast<unsigned char>(kBasicSolverFollows | extra));
    };
    // The kernel's own order, without the order of the function around it. Changing it to 3 leaves
    // a kernel that is valid by itself but contradicts the function.
    const Bytes orderTwo = Field('S', kPowerTag) + Field('L', 2);
    const struct {
        const char* name;
        const Bytes& record;
        Bytes field;
        Bytes damaged;
    } damages[] = {
        {"frame scale 0", compactRecord, Field('D', scale), Field('D', 0.0)},
        {"frame scale NaN", compactRecord, Field('D', scale), Field('D', std::nan(""))},
        {"frame scale inf", compactRecord, Field('D', scale), Field('D', HUGE_VAL)},
        {"support 0", compactRecord, wendland, WendlandFields(0)},
        {"support inf", compactRecord, wendland, WendlandFields(HUGE_VAL)},
        {"Wendland's kernel of order 1", compactRecord, wendland, WendlandFields(kSupport, 1)},
        {"kernel order 3 for a function of order 2", globalRecord, orderTwo, Field('S', kPowerTag) + Field('L', 3)},
        {"flag bit 1", globalRecord, flags(0), flags(1)},
        {"flag bit 4", globalRecord, flags(0), flags(4)},
        {"flag bit 128", globalRecord, flags(0), flags(128)},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // The control: the record reads before the change, so the refusal that follows is due to
        // the one field.
        KIVMathStream whole(damage.record);
        EXPECT_NE(SolverPtr(CreateKIVMathMarshSolver(whole)), nullptr);
        KIVMathStream damaged(Replaced(damage.record, damage.field, damage.damaged));
        EXPECT_EQ(SolverPtr(CreateKIVMathMarshSolver(damaged)), nullptr);
        EXPECT_TRUE(damaged.IsFailed());
    }
    KIVMathStream large(Replaced(compactRecord, Field('D', scale), Field('D', 1e200)));
    EXPECT_NE(SolverPtr(CreateKIVMathMarshSolver(large)), nullptr); // finite, so it may hold
}

// Wendland's kernel is compact whatever its support, though IsCompact says so only below KIVMathInfinite (1e30). A
// solve at a kernel scale as large as its support writes such a record, which reads, as does one whose support alone
// was changed; and the fast evaluation of its function, alone or as the jump of a multi-resolution fit, stays exact.
TEST(MarshRecord, ReadsAWendlandSupportFrom1e30OnAndSumsItExactly) {
    // The support is also passed as the kernel scale, so their ratio stays 1 whatever the support.
    const auto fitAt = [](double support) {
        return Solved(DirectSolver(Pinpoints(RandomCube(30, 2), Ripples)),
                      [=](auto& s) { return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, support, 1), support, 0); });
    };
    const auto fitOver = [](KIVMathMarshFunction* jump) {
        const TraceCapture quiet;
        const auto fit = Approximation(RandomCube(30, 13), Ripple, 0.2, 1e-2);
        fit->SetMaxLevel(1);
        fit->SetJump(jump);
        EXPECT_EQ(fit->Run(), 0);
        return KIVRef<KIVMathMarshFunction>(fit->GetResult());
    };
    const SolverPtr unit = fitAt(1), huge = fitAt(1e30);
    // A tolerance and not bits, because the two fits compute with different numbers and round
    // differently.
    EXPECT_LE(MaxError(huge->GetResult(), kElsewhere, unit->GetResult()), 1e-12); // the same fit in other units
    const KIVRef<KIVMathMarshFunction> overUnit = fitOver(ResultOf(*unit).Get());

    const struct {
        const char* name;
        Bytes record;
        const KIVMathMarshFunction* fitOverIt; ///< what a fit over it gives, where that is known
    } records[] = {
        {"written", RecordOf(*huge), overUnit.Get()},
        {"support changed", Replaced(RecordOf(*unit), WendlandFields(1), WendlandFields(1e30)), nullptr},
    };
    // The second record still has the coefficients fitted for support 1 under a support of 1e30,
    // so no separate fit gives its values. For it, fast and plain evaluation must agree and the
    // fit over it must succeed, but that fit's values are not compared.
    for (const auto& [name, record, fitOverIt] : records) {
        SCOPED_TRACE(name);
        const Recorded read = ReadBack(record, true);
        ASSERT_NE(read.solver, nullptr);
        const KIVRef<KIVMathMarshFunction> fast = ResultOf(*read.solver);
        // Switched on in a clone, so the result inside the solver stays as the plain evaluation to
        // compare with. The cast to a reference throws if the function is of another type.
        EXPECT_EQ(dynamic_cast<KIVMathMarshSolvingFunction&>(*fast).ActivateFastEvaluation(1, 1e-6, nullptr), 0);
        EXPECT_EQ(Bits(fast.Get()), Bits(read.solver->GetResult()));
        const KIVRef<KIVMathMarshFunction> over = fitOver(fast.Get());
        ASSERT_NE(over, nullptr);
        if (fitOverIt) {
            EXPECT_LE(MaxError(over.Get(), kElsewhere, fitOverIt), 1e-12);
        }
    }
}

/// Compares the function with the lines of `what` in the text: "what x y z" and the value there (for "slope", the
/// derivative along y), NaN where the function fails. The values agree to rounding, as builds may order sums otherwise:
/// to 1e-12 of the largest.
void ExpectValues(const KIVMathMarshFunction* function, const std::string& text, const std::string& what) {
    std::vector<std::array<double, 6>> expected;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        // Skips the heading and the lines of the other kinds, as the caller makes a separate pass
        // for each kind.
        if (!(words >> word) || word != what) continue;
        std::array<double, 6>& numbers = expected.emplace_back();
        for (double& number : numbers) {
            words >> word;
            // Read as a word and converted by strtod, which takes hexadecimal floats and "nan";
            // reading a double straight from the stream does not do so dependably. For example,
            // 0x1.8p+1 is 3.
            number = std::strtod(word.c_str(), nullptr);
        }
    }
    if (expected.empty()) {
        // Having no lines is right in one case only: the text names no pre-function and the solver
        // has none. For "value" and "slope" it is a failure, so an empty text cannot pass.
        if (what != "pre" || function) ADD_FAILURE() << "the function and the text disagree on " << what;
        return;
    }
    ASSERT_NE(function, nullptr) << what;
    double largest = 0;
    // NaN entries are left out, as they mark failed evaluations. If all finite values are 0, the
    // tolerance is 0 too and the match must be exact.
    for (const auto& numbers : expected)
        for (int axis = 0; axis < 3; ++axis)
            if (std::isfinite(numbers[3 + axis])) largest = std::max(largest, std::abs(numbers[3 + axis]));
    for (const auto& numbers : expected) {
        const KIVMathPoint point(numbers[0], numbers[1], numbers[2]);
        KIVMathVector value;
        const int code =
            what == "slope" ? function->EvaluateDerivative(point, 0, 1, 0, value) : function->Evaluate(point, value);
        for (int axis = 0; axis < 3; ++axis) {
            // NaN in the text asks for an error code. In the other case a code that is not 0 is
            // turned into NaN, which is near no number, so an unexpected failure is caught as
            // well.
            if (std::isnan(numbers[3 + axis]))
                EXPECT_NE(code, 0) << what;
            else
                EXPECT_NEAR(code == 0 ? value[axis] : std::nan(""), numbers[3 + axis], 1e-12 * largest) << what;
        }
    }
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The files of records/ were written by an earlier release of the library, which read each .rec back and evaluated
// what its .txt holds: "solver done 0|1" or "function", then lines "value|slope|pre x y z" and the value there in hex,
// for the result (slope: the derivative along y) and a solver's pre-function. They hold solves of orders 0 to 6, a
// constant changed after an order-0 solve (with and without solving again), Wendland's kernel, a frozen scale, a
// symmetry plane, a metric, derivative constraints, a pre-function, a sparse system, a Wendland support of 1e-160, a
// frozen factor and a kernel scale of 1e-300, the results of the multipole solver and of a multi-resolution fit, chains
// of 2, 32 and 33 solves each over the one before, 33 fits each over the one before, and 1,000 sums one in another.
TEST(MarshRecord, ReadsTheRecordsOfAnEarlierReleaseWithItsValues) {
    std::vector<std::filesystem::path> records;
    for (const auto& entry : std::filesystem::directory_iterator(KIV_MARSH_RECORDS))
        if (entry.path().extension() == ".rec") records.push_back(entry.path());
    // Without the count, an empty or incomplete directory would let the loop pass having checked
    // little or nothing.
    EXPECT_EQ(records.size(), 27U);
    for (const std::filesystem::path& path : records) {
        SCOPED_TRACE(path.filename().string());
        const std::string bytes = Contents(path),
                          expected = Contents(std::filesystem::path(path).replace_extension(".txt"));
        KIVMathStream stream(Bytes(reinterpret_cast<const std::byte*>(bytes.data()),
                                   reinterpret_cast<const std::byte*>(bytes.data() + bytes.size())));
        // The first word of the text tells which reader the record needs.
        if (expected.starts_with("solver")) {
            const SolverPtr solver(CreateKIVMathMarshSolver(stream));
            ASSERT_NE(solver, nullptr);
            EXPECT_EQ(expected.starts_with("solver done 1"), solver->IsDone() != 0);
            ExpectValues(solver->GetResult(), expected, "value");
            ExpectValues(solver->GetResult(), expected, "slope");
            ExpectValues(solver->GetPreFunc(), expected, "pre");
        } else {
            const KIVRef<KIVMathMarshFunction> function = kiv::ReadMarshFunction(stream);
            ASSERT_NE(function, nullptr);
            ExpectValues(function.Get(), expected, "value");
            ExpectValues(function.Get(), expected, "slope");
        }
        EXPECT_FALSE(stream.IsFailed());
        EXPECT_EQ(stream.GetRemainingBytes(), 0U);
    }
}

/// Runs the work on a new thread that has only this much stack, and waits for it.
void RunOnSmallStack(const std::function<void()>& work) {
    // 128 KiB, far below the usual size for a main thread, so a reader, writer or destructor that
    // uses much stack for each nested function overflows here.
    constexpr std::size_t kStackBytes = 128 * 1024;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes;
    // the work travels through the void pointer instead. The const cast changes nothing, as the
    // thread casts back to const before the call.
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    // Waiting is essential: the thread uses the work by reference, and the work in turn writes to
    // variables of the caller.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

/// The record of a solver whose function holds `count` functions in all: an empty one inside `count - 2` wrappers,
/// inside the solver's own function as its pre-function.
Bytes NestedRecord(const std::function<KIVRef<KIVMathMarshFunction>(KIVMathMarshFunction*)>& wrap, int count) {
    // The nesting is spliced together from bytes and not built from objects, because Stream
    // refuses to write anything deeper than the limit, and the test needs such records. The empty
    // function serves as a marker: where its bytes lie in the solver's and in the wrapper's record
    // is where another function can be put.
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
    // Both loops start at 2 because the solver's own function and the innermost one are already
    // counted. A count of 2 gives back the solver's record unchanged, and 999 gives 997 wrappers,
    // each opened before the inner record and closed after it.
    for (int i = 2; i < count; ++i) nested = nested + before;
    nested = nested + innerRecord;
    for (int i = 2; i < count; ++i) nested = nested + after;
    return nested + cut(solverRecord, inSolver + innerRecord.size(), solverRecord.size());
}

// Reading, writing again and releasing, all on a small stack.
TEST(MarshRecord, ReadsNestedFunctionsOnASmallStackUpToItsDepth) {
    const auto inPreFunction = [](KIVMathMarshFunction* function) -> KIVRef<KIVMathMarshFunction> {
        KIVMathMarshFunctionImp::Setup setup;
        setup.preFunction = function;
        return new KIVMathMarshFunctionImp(std::move(setup));
    };
    // The other way for a function to hold another: as the only term of a sum.
    const auto inSum = [](KIVMathMarshFunction* function) -> KIVRef<KIVMathMarshFunction> {
        return new KIVMathMarshFunctionMultiResImp(&function, 1);
    };
    // Wrapping both lambdas in std::function gives them one type, which a braced list in a
    // range-based for needs.
    for (const auto& wrap : {std::function(inPreFunction), std::function(inSum)})
        for (const int count : {2, kiv::kMaxRecordDepth, kiv::kMaxRecordDepth + 1, 999}) {
            SCOPED_TRACE(count);
            const Bytes record = NestedRecord(wrap, count);
            KIVMathStream stream(record);
            bool read = false;
            Bytes again;
            // The solver is local to the work, so its nested functions are also released on the
            // small stack. Only the flag and the bytes come out.
            RunOnSmallStack([&] {
                const SolverPtr solver(CreateKIVMathMarshSolver(stream));
                read = solver != nullptr;
                if (solver) again = RecordOf(*solver);
            });
            if (read) {
                EXPECT_EQ(again, record);
            }
            EXPECT_EQ(read, count <= kiv::kMaxRecordDepth);
            EXPECT_EQ(stream.IsFailed(), !read);
        }
}

TEST(MarshRecord, WritesNothingWhenFunctionsNestTooDeep) {
    KIVRef<KIVMathMarshFunction> function = new KIVMathMarshFunctionImp;
    const SolverPtr solver = DirectSolver();
    // The count is that of functions in all, the solver's own included. The first pass has the
    // empty function inside it, so 2, and each later pass has one sum more. The last pass goes one
    // over the limit and leaves the solver in that state for the Stream call below.
    for (int count = 2; count <= kiv::kMaxRecordDepth + 1; ++count) {
        solver->SetPreFunc(function.Get());
        EXPECT_EQ(solver->IsStreamable(), count <= kiv::kMaxRecordDepth) << count;
        // The new sum takes the old function as its term before the assignment lets go of the old
        // one.
        KIVMathMarshFunction* const term = function.Get();
        function = new KIVMathMarshFunctionMultiResImp(&term, 1);
    }
    KIVMathStream stream;
    EXPECT_EQ(solver->Stream(stream), 1);
    EXPECT_TRUE(stream.GetBytes().empty());
}

TEST(MarshRecord, WritesNothingWhenALoadCannotBeStored) {
    // Three loads that make a record impossible: an array of no points, an array of two points
    // left as created, and an array of another type.
    const std::function<void(KIVMathMarshSolver&)> spoilers[] = {
        [](auto& solver) { solver.Load(PinpointArray::Adopt(CreateMarshPPCArray(0)).Get()); },
        [](auto& solver) { solver.Load(PinpointArray::Adopt(CreateMarshPPCArray(2)).Get()); },
        [](auto& solver) { solver.Load(KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(1)).Get()); },
    };
    for (const auto& spoil : spoilers) {
        // Each spoiler is added to a new solver that already has a good load, so a single bad load
        // must be enough to stop the whole record.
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
    // The same term twice, so the sum must be twice the term. Doubling is exact in floating point,
    // which lets the values below be compared with EXPECT_EQ.
    KIVMathMarshFunction* const terms[] = {term, term};
    const KIVRef<KIVMathMarshFunction> sum = new KIVMathMarshFunctionMultiResImp(terms, 2);
    ASSERT_EQ(sum->Clone(clone, 0), 0);
    const KIVRef<KIVMathMarshFunction> kept = clone;

    // Empties the term after the clone was made. The sum refers to that very object and now fails
    // with code 101, while the clone has a term of its own and still gives the values from before.
    term->Init();
    const KIVMathPoint p(0.1, 0.2, 0.3);
    KIVMathVector value;
    EXPECT_EQ(sum->Evaluate(p, value), 101);
    for (const KIVMarshOrders orders : {KIVMarshOrders{}, {0, 1, 0}})
        EXPECT_EQ(ValueAt(clone, p, orders), 2 * ValueAt(solver->GetResult(), p, orders));
    // The clone also keeps the checks on its arguments: a NaN coordinate gives code 1, and a
    // negative derivative order gives code 33.
    EXPECT_EQ(clone->Evaluate(KIVMathPoint(std::nan(""), 0, 0), value), 1);
    EXPECT_EQ(clone->EvaluateDerivative(p, -1, 0, 0, value), 33);
}

} // namespace
