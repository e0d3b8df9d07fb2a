/*
 * Looks for the mirror that best maps a cyclic list onto itself and compares the result with a
 * plain trial of every mirror. An axis is an index and a kind, which together stand for the mirror
 * taking i to 2 index - kind - i. Compute must come before the axis, error and dump are read.
 */
#include "KIVMathSymOnList.h"
#include "Random.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace support;

namespace {

using List = std::vector<double>;

std::unique_ptr<KIVMathSymOnList> Symmetry(const List& values, short flag = 1) {
    return std::unique_ptr<KIVMathSymOnList>(KIVCreateKIVMathSymOnList(values.data(), std::ssize(values), flag));
}

/// The error of the mirror that takes i to sum - i.
double MirrorError(const List& values, int sum) {
    const int n = std::ssize(values);
    double twice = 0;
    // Adding 2n keeps the index non-negative down to sum = -1 and i = n - 1. Each pair is met from
    // both ends, hence the half.
    for (int i = 0; i < n; ++i) twice += std::abs(values[i] - values[(sum - i + 2 * n) % n]);
    return twice / 2;
}

TEST(SymOnList, AgreesWithEveryMirrorTriedInTurn) {
    Random random;
    for (int trial = 0; trial < 600; ++trial) {
        const int n = 1 + random.Index(12), mirror = random.Index(n);
        List values(n);
        for (int i = 0; i < n; ++i) {
            values[i] = random.Index(9);
            // Odd trials copy each value to its mirror image, so an exact symmetry exists; even
            // trials are random.
            if (trial % 2) values[(mirror - i + n) % n] = values[i];
        }
        double best = INFINITY;
        // Sums that differ by n are the same mirror, so n trials cover all of them.
        for (int sum = 0; sum < n; ++sum) best = std::min(best, MirrorError(values, sum));

        const auto symmetry = Symmetry(values);
        ASSERT_EQ(symmetry->Compute(), 0);
        int index = 0;
        short kind = 0;
        symmetry->GetAxis(index, kind);
        EXPECT_EQ(symmetry->GetError(), best);
        EXPECT_EQ(symmetry->IsSym(), best == 0);
        EXPECT_EQ(MirrorError(values, 2 * index - kind), best);
    }
}

TEST(SymOnList, BreaksTiesAndDumpsItsChoice) {
    const std::pair<List, const char*> cases[] = {
        {{5, 1, 2, 1}, "[ 5, 1, 2, 1 ]    IS_SYM  / arc num 2 SymErr = 0\n"},
        {{1, 2, 4}, "[ 1, 2, 4 ]    IS_NOT_SYM  / Vertex num 1 SymErr = 1\n"},
        {List(12, 7), "[ 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7\n, 7 ]    IS_SYM  / Vertex num 0 SymErr = 0\n"}};
    for (const auto& [values, text] : cases) {
        const auto symmetry = Symmetry(values);
        symmetry->Compute();
        TraceCapture traces;
        EXPECT_EQ(symmetry->Dump(), 0);
        EXPECT_EQ(traces.Text(), text);
    }
}

TEST(SymOnList, TriesTheFirst500AxesAndRefusesMissingInput) {
    for (const int axis : {499, 500}) {
        List values(1201);
        // The only exact mirror passes between the two ones, at index 499 or 500; counted from 0,
        // the latter is the 501st.
        values[axis - 1] = values[axis] = 1;
        const auto symmetry = Symmetry(values);
        symmetry->Compute();
        EXPECT_EQ(symmetry->IsSym(), axis < 500);
    }
    EXPECT_EQ(Symmetry({})->Compute(), 666);
    EXPECT_EQ(Symmetry({})->Dump(), 666);
    EXPECT_EQ(Symmetry({1, 1}, 0)->Compute(), 666);
}

} // namespace
