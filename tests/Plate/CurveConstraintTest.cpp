/*
 * Checks the constraints on a plate curve of any dimension: single pinpoints, linear combinations
 * of them, the arrays that hold both, and the factories that turn a tangent towards a direction.
 * Setters return 0 when they accept and 1 when they refuse, while impossible sizes fail an
 * assertion. Most tests read stored values back through ValuesOf and At and compare them with
 * kNumbers, whose value at index i is i + 1.
 */
#include "KIVIMathPlateCurvLSCArray.h"
#include "PlateChecks.h"
#include "TraceCapture.h"

using namespace support;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

namespace {

using Values = std::vector<double>;
using Pinpoint = KIVMathPlateCurvPinpointConstraint;
using Linear = KIVMathPlateCurvLinearScalarConstraint;

constexpr double kNumbers[] = {1, 2, 3, 4, 5, 6, 7, 8};

// Prefilled with -1, so a component that GetValue leaves out shows up in the comparison.
Values ValuesOf(const Pinpoint& ppc) {
    Values values(ppc.GetDimension(), -1);
    EXPECT_EQ(ppc.GetValue(values.data()), 0);
    return values;
}

const Pinpoint& At(const KIVIMathPlateCurvPPCArray& array, int index) {
    Pinpoint* ppc = nullptr;
    EXPECT_EQ(array.GetPPC(index, ppc), 0);
    return *ppc;
}

TEST(PlateCurve, PinpointHoldsAnyDimension) {
    for (const int dimension : {1, 3, 4, 8}) {
        Pinpoint copy(5, 0, kNumbers + 1, 0, 1);
        copy = Pinpoint(dimension, 0.5, kNumbers, 2, 0.25);
        // Assigning a pinpoint without a dimension must leave the target as it was, so the values
        // from the line above are still expected.
        copy = Pinpoint();
        EXPECT_EQ(ValuesOf(copy), Values(kNumbers, kNumbers + dimension));
    }
    Pinpoint ppc(4, 0.5, kNumbers, 2, 0.25), unset;
    // Growing fills with zeros, and shrinking to 5 then drops the last one.
    ppc.SetDimension(6);
    EXPECT_THAT(ValuesOf(ppc), ElementsAre(1, 2, 3, 4, 0, 0));
    ppc.SetDimension(5);
    EXPECT_THAT(ValuesOf(ppc), ElementsAre(1, 2, 3, 4, 0));
    EXPECT_EQ(ppc.SetTolerance(1e-16), 1);
    EXPECT_EQ(ppc.GetTolerance(), 0.25);

    KIVMathPoint point;
    EXPECT_EQ(unset.GetValue(point), 1);
    EXPECT_EQ(unset.SetValue(kNumbers, 1), 1);
    EXPECT_THAT([] { Pinpoint(0, 0, kNumbers, 0, 1); }, FailsAssertion("iDimension>0"));
}

TEST(PlateCurve, PinpointDumpsItself) {
    TraceCapture traces;
    Pinpoint(2, 0.5, kNumbers, 1, 0.25).Dump();
    Pinpoint(8, 0.5, kNumbers, 1, 0.25).Dump();
    // Up to three components print as a point, padded with 0; longer values print six to a line.
    const std::string head = "\t param : 0.5\n\t order : 1\n\t Tol   : 0.25\n\t Val   : ";
    EXPECT_EQ(traces.Text(), head + "1, 2, 0\n" + head + "1, 2, 3, 4, 5, 6, \n\t       : 7, 8, \n");
}

TEST(PlateCurve, ArraysCheckAndCountTheirChanges) {
    const auto ppcs = Own(CreateCurvePPCArray(4, 2));
    EXPECT_EQ(ppcs->SetPPC(0, {3, 0, kNumbers, 0, 1}), 1);
    EXPECT_EQ(ppcs->SetPPC(4, {2, 0, kNumbers, 0, 1}), 1);
    EXPECT_EQ(ppcs->SetPPC(3, {2, 0, kNumbers, 0, 1}), 0);
    // The array has dimension 2, so the third coordinate is dropped.
    EXPECT_EQ(ppcs->SetValue(3, KIVMathPoint(7, 8, 9)), 0);
    EXPECT_EQ(ppcs->SetValue(0, kNumbers), 0);
    EXPECT_EQ(ppcs->SetValue(-1, kNumbers), 1);
    EXPECT_THAT(ValuesOf(At(*ppcs, 3)), ElementsAre(7, 8));
    EXPECT_EQ(At(*ppcs, 3).GetTolerance(), 0.001);
    EXPECT_EQ(Read(ppcs, &KIVIMathPlateCurvPPCArray::GetStructureCounter), 1);
    EXPECT_EQ(Read(ppcs, &KIVIMathPlateCurvPPCArray::GetValueCounter), 2);
    EXPECT_TRUE(ppcs->IsAKindOfArray("KIVIMathPlateCurvConstraintArray"));
    EXPECT_FALSE(ppcs->IsAKindOfArray("KIVIMathPlateCurvLSCArray") || ppcs->IsAKindOfArray(nullptr));
    EXPECT_THAT([] { CreateCurvePPCArray(0, 0); }, FailsAssertion("_Dimension>0"));
    EXPECT_THAT([] { CreateCurveLScalarCArray(0, 1); }, FailsAssertion("_Length>0"));

    const auto lscs = Own(CreateCurveLScalarCArray(2, 2));
    EXPECT_EQ(lscs->SetConstraint(0, 0.5, nullptr, {1, 4}), 1);
    EXPECT_EQ(lscs->SetConstraint(0, 0.5, ppcs.Get(), {1, 4}), 0);
    EXPECT_EQ(lscs->SetConstraint(0, Linear({5, 0, kNumbers, 0, 1}, kNumbers)), 0) << "no dimension: ignored";
    EXPECT_EQ(lscs->SetConstraint(1, Linear({2, 0, kNumbers, 0, 0.125}, kNumbers + 2)), 0);
    // Counts the three calls that returned 0, including the ignored one; that one also leaves ppcs
    // in place, as the next check shows.
    EXPECT_EQ(Read(lscs, &KIVIMathPlateCurvLSCArray::GetStructureCounter), 3);
    KIVIMathPlateCurvPPCArray* held = nullptr;
    lscs->GetPPCs(0, held);
    EXPECT_EQ(held, ppcs.Get());

    Linear* element = nullptr;
    lscs->GetConstraint(1, element);
    Linear copy = *element;
    EXPECT_EQ(copy.GetTolerance(), 0.125);
    EXPECT_EQ(copy.GetCoeffs()->GetPoint(0, 0), KIVMathPoint(3, 4, 5));
    EXPECT_EQ(copy.SetPPC(1, At(*ppcs, 3)), 1);
    EXPECT_EQ(copy.SetPPC(0, At(*ppcs, 3)), 0);
    // Set through the copy but read through the original: copies of a linear constraint share
    // their pinpoint array.
    EXPECT_THAT(ValuesOf(At(*element->GetPPCs(), 0)), ElementsAre(7, 8));
}

TEST(PlateCurve, G1PinpointTurnsTheTangent) {
    // A parallel tangent is moved at right angles to itself until it lies along the direction: (3,
    // 4) becomes (25 / 3, 0), since 3 * 25 / 3 = 25 = |T|^2, and the direction's sign does not
    // matter. Otherwise the direction is a normal, and the part along it goes. In dimension 1 the
    // numbers are slopes: parallel to 2 is 2, perpendicular to -2 is 0.5. It is impossible when
    // the tangent is at, or close to, a right angle to its goal, or when either vector is zero or
    // missing.
    const struct {
        Values tangent, direction;
        bool parallel;
        Values turned; // none when it is impossible
        double scale;
    } cases[] = {{{3, 4}, {-2, 0}, true, {25 / 3.0, 0}, 25 / 3.0},
                 {{1, 2, 3, 4}, {0, 0, 1, 0}, false, {1, 2, 0, 4}, 1},
                 {{3}, {2}, true, {2}, 2},
                 {{3}, {-2}, false, {0.5}, 2},
                 {{1, 0}, {0.01, 1}, true, {}, 0},
                 {{1, 0}, {1, 0.01}, false, {}, 0},
                 {{2}, {-0.5}, true, {}, 0},
                 {{2}, {2}, false, {}, 0},
                 {{0, 0}, {1, 0}, true, {}, 0},
                 {{1, 0}, {0, 0}, false, {}, 0},
                 {{1, 0}, {}, true, {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const int n = static_cast<int>(c.tangent.size());
        const auto alone = Own(CreateCurvePPCArray(n, 0.5, c.tangent.data(), c.direction.data(), c.parallel, 0.1));
        const auto both =
            Own(CreateCurvePPCArray(n, 0.5, kNumbers, c.tangent.data(), c.direction.data(), c.parallel, 0.1, 0.25));
        EXPECT_EQ(ValuesOf(At(*both, 0)), Values(kNumbers, kNumbers + n));
        // Where the turn is impossible, the position pinpoint remains alone.
        ASSERT_EQ(Read(both, &KIVIMathPlateCurvPPCArray::GetLength), c.turned.empty() ? 1 : 2);
        ASSERT_EQ(alone.IsNull(), c.turned.empty());
        if (!alone) continue;

        Values turned = ValuesOf(At(*alone, 0));
        EXPECT_EQ(ValuesOf(At(*both, 1)), turned);
        // The pinpoint stores the change of the tangent, so the tangent is added to get the
        // result.
        for (int i = 0; i < n; ++i) turned[i] += c.tangent[i];
        EXPECT_THAT(turned, Pointwise(DoubleNear(1e-14), c.turned));
        EXPECT_EQ(At(*alone, 0).GetDerivativeOrder(), 1);
        EXPECT_DOUBLE_EQ(At(*alone, 0).GetTolerance(), std::tan(0.1) * c.scale);
    }
}

TEST(PlateCurve, G1LinearFormCancelsOnlyTheForbiddenComponents) {
    // The tangent has length 5, which scales the tolerance, and the direction normalizes to (1, 2,
    // 2) / 3. The stored value is minus the tangent, so a row asks that the new tangent have no
    // component along it. As a normal, the direction is the single row; as a parallel, it needs
    // two rows that span the plane across it, whose cross product gives the direction back.
    const double tangent[] = {0, 3, 4}, direction[] = {2, 4, 4};
    for (const bool parallel : {false, true}) {
        const auto array = Own(CreateCurveLScalarCArray(3, 0.5, tangent, direction, parallel, 0.1));
        Linear* element = nullptr;
        ASSERT_EQ(array->GetConstraint(0, element), 0);
        EXPECT_DOUBLE_EQ(element->GetTolerance(), 5 * std::sin(0.1));
        EXPECT_THAT(ValuesOf(At(*element->GetPPCs(), 0)), ElementsAre(0, -3, -4));
        const KIVMathGridOfPoints& rows = *element->GetCoeffs();
        ASSERT_EQ(rows.GetNbRows(), parallel ? 2 : 1);
        const KIVMathVector first = rows.GetPoint(0, 0).AsVector();
        EXPECT_THAT(parallel ? first.Cross(rows.GetPoint(1, 0).AsVector()) : first,
                    IsWithin(1e-15, KIVMathVector(1, 2, 2) / 3));
    }
    // The linear form exists in dimension 3 but not in 2, and it needs both vectors.
    EXPECT_FALSE(CreateCurveLScalarCArray(2, 0.5, tangent, direction, true, 0.1));
    EXPECT_FALSE(CreateCurveLScalarCArray(3, 0.5, nullptr, direction, true, 0.1));
    EXPECT_FALSE(CreateCurveLScalarCArray(3, 0.5, tangent, nullptr, true, 0.1));
}

} // namespace
