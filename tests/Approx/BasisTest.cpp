/*
 * Checks the Jacobi bases and their product in two variables against known values and against the
 * properties that define them: orthonormal members, zeros at the ends and stated maxima. Members
 * are converted to power form and evaluated as ordinary polynomials, so the tabulated weights and
 * bounds are compared with something computed separately. The loops pass 2k to the basis, where k
 * is the highest derivative that vanishes at the ends. A plain polynomial in two variables is
 * checked at the end.
 */
#include "ApproxTesting.h"
#include "KIVMathJacobiPolynomialXY.h"
#include "KIVMathPolynomXY.h"
#include "KIVPLib.h"

using namespace support;

namespace {

/// Member n of the basis in power form.
std::vector<double> Member(const KIVMathJacobiPolynomialX& basis, int n) {
    // A single 1 at position n of the series selects member n, whose degree is n.
    std::vector<double> unit(n + 1), powers(n + 1);
    unit[n] = 1;
    basis.ToCoefficients(1, n, unit, powers);
    return powers;
}

double At(const std::vector<double>& powers, double t, int order = 0) {
    // There is room for the value and two derivatives, so order may be at most 2.
    double derivatives[3] = {};
    KIVPLib::EvalPolynomial(t, order, static_cast<int>(powers.size()) - 1, 1, powers[0], derivatives[0]);
    return derivatives[order];
}

TEST(JacobiBasis, HasItsKnownValues) {
    // The rows go by k. For k = 0 the first member is c (1 - t^2) with a unit square integral over
    // [-1, 1], so c = sqrt(15 / 16) = 0.96824584, its maximum at t = 0.
    const double known[3][3] = {
        {0.96824584, 0.9860133, 0.33935090}, {1.10926496, 1.0529957, 0.37569368}, {1.21091230, 1.1162692, 0.39632048}};
    for (int k = 0; k <= 2; ++k) {
        const KIVMathJacobiPolynomialX basis(7, 2 * k);
        EXPECT_NEAR(basis.MaxValue()[0], known[k][0], 1e-8);
        // This column is known to 7 decimals, one fewer than the others, hence the wider limit.
        EXPECT_NEAR(basis.MaxValue()[1], known[k][1], 1e-7);
        // A weight already contains the value of the member: at the root 0.1834, the Gauss weight
        // 0.3627 times 0.9357 gives 0.3394.
        EXPECT_NEAR(basis.Weights(8)(1, 0), known[k][2], 1e-8);
    }
}

TEST(JacobiBasis, WeightsProjectEachMemberOntoItself) {
    for (int k = 0; k <= 2; ++k)
        for (const int nbGauss : {8, 10, 20, 30, 40, 50}) {
            SCOPED_TRACE(testing::Message() << "order " << k << ", points " << nbGauss);
            // With 8 points the degree is 7, so a product of two members has degree 14 at most,
            // within the 15 that 8 Gauss points integrate exactly.
            const KIVMathJacobiPolynomialX basis(std::min(nbGauss - 1, 18), 2 * k);
            const auto roots = basis.Points(nbGauss);
            const auto weights = basis.Weights(nbGauss);
            for (int j = 0; j <= basis.JacobiDegree(); ++j) {
                const std::vector<double> member = Member(basis, basis.FirstJacobi() + j);
                // Only members of equal parity are paired. The sum below doubles the positive
                // roots in place of the negative ones, which is right for even products only.
                for (int other = j % 2; other <= basis.JacobiDegree(); other += 2) {
                    double product = 0;
                    for (int i = 1; i <= nbGauss / 2; ++i) product += 2 * weights(i, other) * At(member, roots(i));
                    EXPECT_NEAR(product, j == other, 1e-9);
                }
            }
        }
}

TEST(JacobiBasis, MembersVanishAtTheEndsAndReachTheirBounds) {
    for (int k = 0; k <= 2; ++k) {
        const KIVMathJacobiPolynomialX basis(23, 2 * k);
        for (int j = 0; j <= basis.JacobiDegree(); ++j) {
            const std::vector<double> member = Member(basis, basis.FirstJacobi() + j);
            // Members are even or odd, so what holds at 1 holds at -1, and sampling [0, 1] is
            // enough for the maximum.
            for (int order = 0; order <= k; ++order) EXPECT_NEAR(At(member, 1, order), 0, 1e-4);
            double highest = 0;
            for (int i = 0; i <= 10000; ++i) highest = Worst(highest, std::abs(At(member, i / 1e4)));
            EXPECT_NEAR(highest, basis.MaxValue()[j], 1e-4) << k << ' ' << j;
        }
    }
}

TEST(JacobiBasis, RefusesWhatItsTablesLack) {
    EXPECT_THROW(KIVMathJacobiPolynomialX(6, 3), KIVMathInternalError);
    EXPECT_THROW(KIVMathJacobiPolynomialX(33, 0), KIVMathInternalError);
    const KIVMathJacobiPolynomialX basis(12, 0);
    EXPECT_TRUE(basis.IsKind(KIVMathPolynomialBase_Type_()));
    // An odd count has a middle root, found at index 0. The basis gives points for 15 but refuses
    // weights.
    EXPECT_EQ(basis.Points(15)(0), 0);
    EXPECT_THROW(basis.Weights(15), KIVMathInternalError);
    EXPECT_THROW(basis.Points(12), KIVMathInternalError);
    // Ten points serve a basis of degree 9 above, but are refused here for degree 12.
    EXPECT_THROW(basis.Points(10), KIVMathInternalError);
}

TEST(JacobiBasis, ProductDropsTermsWhileTheirErrorsAddUpBelowTheTolerance) {
    const Handle_KIVMathJacobiPolynomialX u = new KIVMathJacobiPolynomialX(7, 0),
                                          v = new KIVMathJacobiPolynomialX(9, 2);
    const KIVMathJacobiPolynomialXY basis(u, v);
    // The index where a second component would start is the size of one component.
    std::vector<double> series(basis.Index(1, 0, 0));
    series[basis.Index(0, 6, 4)] = 3 / (u->MaxValue()[4] * v->MaxValue()[0]);
    series[basis.Index(0, 2, 8)] = -4 / (u->MaxValue()[0] * v->MaxValue()[4]);
    // The coefficients are scaled so that term (6, 4) is worth 3 and term (2, 8) is worth 4. A
    // tolerance of 2.9 drops neither, and 4.9 drops the first. Errors combine as sqrt(9 + 16) = 5,
    // not as 7, so 5.1 drops both and leaves degrees 1 and 3, just below the first members.
    const struct {
        double tolerance;
        int degreeU, degreeV;
        double error;
    } cases[] = {{0, 7, 9, 0}, {2.9, 6, 8, 0}, {4.9, 2, 8, 3}, {5.1, 1, 3, 5}};
    for (const auto& c : cases) {
        // The degrees are both input and output, so they start afresh for each case.
        int degreeU = 7, degreeV = 9;
        double error = 0;
        basis.ReduceDegree(1, 1, 3, series, c.tolerance, error, degreeU, degreeV);
        EXPECT_EQ(std::pair(degreeU, degreeV), std::pair(c.degreeU, c.degreeV)) << c.tolerance;
        EXPECT_NEAR(error, c.error, 1e-12);
    }
    // An orthonormal term has a mean square of a quarter over the square.
    EXPECT_NEAR(basis.AverageError(1, 3, 9, series), series[basis.Index(0, 6, 4)] / 2, 1e-12);
}

TEST(PolynomXY, HasTheDerivativesOfItsTerms) {
    double coefficients[4 * 3] = {};
    // Coefficients are stored in rows by power of x, three to a row, so x^i y^j is at 3 i + j.
    coefficients[3 * 3 + 2] = 2; // 2 x^3 y^2 - y
    coefficients[1] = -1;
    const KIVMathPolynomXY polynomial(3, 2, coefficients);
    // The operands are small binary fractions, so the results are exact and can be compared for
    // equality.
    EXPECT_EQ(polynomial.Eval(0.5, -3), 2 * 0.125 * 9 + 3);
    EXPECT_EQ(polynomial.EvalFirstDerivY(0.5, -3), 4 * 0.125 * -3 - 1);
    EXPECT_EQ(polynomial.EvalThirdDerivX2Y(0.5, -3), 24 * 0.5 * -3);
    EXPECT_EQ(polynomial.EvalThirdDerivY3(0.5, -3), 0);
}

} // namespace
