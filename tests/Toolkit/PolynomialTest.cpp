/*
 * These tests compare polynomial evaluation and Hermite interpolation with a slow, direct
 * summation of monomials. Monomial gives the derivative of a single power, and Derivative sums
 * such terms over a coefficient array, so the two act as the reference for the library's results.
 * The remaining tests pin down which arguments are refused, and whether by a return value of 0 or
 * by an exception.
 */
#include "KIVPLib.h"
#include "Splines.h"
#include "ToolkitTesting.h"

using namespace support;

namespace {

/// A derivative of t^power.
double Monomial(int power, int order, double t) {
    // The factor is power! / (power - order)!; for power 3, order 2 and t = 1.5 it is 6 and the
    // result 9. The test on the order keeps the gamma function away from its poles and the
    // exponent from going negative, which would matter at t = 0.
    return order > power ? 0 : std::tgamma(power + 1) / std::tgamma(power - order + 1) * std::pow(t, power - order);
}

// Coefficients are grouped by power, lowest first, with one value per component in each group: in
// dimension 3, component 1 of the square term is at 2 * 3 + 1 = 7.
double Derivative(std::span<const double> coefficients, int dimension, int component, int order, double t) {
    double sum = 0;
    for (int power = 0; power * dimension < std::ssize(coefficients); ++power)
        sum += coefficients[power * dimension + component] * Monomial(power, order, t);
    return sum;
}

TEST(Polynomial, EvaluatesDerivativesUpToTheDegreeOnly) {
    Random random;
    for (int dimension = 1; dimension <= 5; ++dimension) {
        const std::vector<double> coefficients = RandomValues(random, 4 * dimension);
        // The results have room for orders 0 to 5, although the degree is 3. The filler 99 reveals
        // that orders 4 and 5 are left untouched rather than set to zero.
        std::vector<double> results(6 * dimension, 99), value(dimension);
        KIVPLib::EvalPolynomial(1.5, 5, 3, dimension, coefficients[0], results[0]);
        // The evaluation without derivatives takes the degree times the dimension as an extra
        // argument, and must agree with the other one to the last bit.
        KIVPLib::NoDerivativeEvalPolynomial(1.5, 3, dimension, 3 * dimension, coefficients[0], value[0]);
        for (int c = 0; c < dimension; ++c) {
            EXPECT_EQ(value[c], results[c]);
            for (int order = 0; order <= 5; ++order)
                EXPECT_NEAR(results[order * dimension + c],
                            order > 3 ? 99 : Derivative(coefficients, dimension, c, order, 1.5), 1e-13);
        }
    }
}

TEST(Polynomial, EvaluatesMixedDerivatives) {
    Random random;
    const std::vector<double> coefficients = RandomValues(random, 3 * 4 * 2);
    // Both orders go one past the degrees, 2 in u and 3 in v, where the derivative has to be zero.
    for (int uOrder = 0; uOrder <= 3; ++uOrder)
        for (int vOrder = 0; vOrder <= 4; ++vOrder) {
            double result[2], expected = 0;
            KIVPLib::EvalPoly2Var(0.3, -0.7, uOrder, vOrder, 2, 3, 2, coefficients[0], result[0]);
            // The power of v runs fastest: k = 7 stands for u^1 v^3, whose second component is
            // coefficient 15. Only that component is compared.
            for (int k = 0; k < 12; ++k)
                expected += coefficients[2 * k + 1] * Monomial(k / 4, uOrder, 0.3) * Monomial(k % 4, vOrder, -0.7);
            EXPECT_NEAR(result[1], expected, 1e-13);
        }
}

TEST(Hermite, MeetsTheEndConditions) {
    Random random;
    for (const auto& [a, b] : {std::pair(-1.0, 1.0), std::pair(0.0, 2.0)})
        for (int orders = 0; orders < 9; ++orders) {
            // The nine values of orders cover the pairs of end orders from 0 to 2. An end of order
            // k sets k + 1 conditions, its value included, so n counts the conditions and also the
            // coefficients per component.
            const int aOrder = orders / 3, bOrder = orders % 3, n = aOrder + bOrder + 2;
            KIVmath_Matrix basis(1, n, 1, n);
            KIVTColStd_Array2OfReal atA(1, 2, 0, 2), atB(1, 2, 0, 2);
            for (auto* values : {&atA, &atB})
                for (double& value : values->Items()) value = random.Uniform(-1, 1);
            KIVTColStd_Array1OfReal coefficients(0, 2 * n - 1);
            ASSERT_EQ(KIVPLib::HermiteCoefficients(a, b, aOrder, bOrder, basis), 1u);
            ASSERT_EQ(KIVPLib::HermiteInterpolate(2, a, b, aOrder, bOrder, atA, atB, coefficients), 1u);

            for (int condition = 0; condition < n; ++condition) {
                const bool isAtA = condition <= aOrder;
                // Conditions at a come first, then those at b. With aOrder = 1 and bOrder = 2,
                // condition 3 is the first derivative at b.
                const int order = isAtA ? condition : condition - aOrder - 1;
                // Each row of the basis is a polynomial that meets its own condition with 1 and
                // the others with 0.
                for (int row = 0; row < n; ++row)
                    EXPECT_NEAR(Derivative(basis.RowItems(row + 1), 1, 0, order, isAtA ? a : b), row == condition,
                                1e-12);
                for (int c = 0; c < 2; ++c)
                    EXPECT_NEAR(Derivative(coefficients.Items(), 2, c, order, isAtA ? a : b),
                                (isAtA ? atA : atB)(c + 1, order), 1e-12);
            }
        }
}

TEST(Hermite, RefusesIllConditionedIntervals) {
    // The filler 7 shows at the end that a refused call has not written to the basis.
    KIVmath_Matrix basis(1, 2, 1, 2, 7.0);
    for (const auto& [a, b] : {std::pair(0.004, 0.005), {200, 300}, {50, 50.5}, {NAN, 1}})
        EXPECT_EQ(KIVPLib::HermiteCoefficients(a, b, 0, 0, basis), 0u) << a;
    EXPECT_EQ(KIVPLib::HermiteCoefficients(-1, 1, -1, 1, basis), 0u);
    EXPECT_EQ(basis(1, 1), 7);

    const KIVTColStd_Array2OfReal values(1, 1, 0, 0, 1.0);
    KIVTColStd_Array1OfReal coefficients(0, 1);
    // The interval runs from 2 to 2. Here the interpolation raises, whereas HermiteCoefficients
    // answers the bad input above with 0.
    EXPECT_THAT([&] { KIVPLib::HermiteInterpolate(1, 2, 2, 0, 0, values, values, coefficients); }, Raises(" "));
}

TEST(Polynomial, ChoosesJacobiParameters) {
    const auto choose = [](int continuity, int maxDegree, int code) {
        std::pair result(0, 0);
        KIVPLib::JacobiParameters(KIVGeomAbs_Shape(continuity), maxDegree, code, result.first, result.second);
        return result;
    };
    // The accepted calls include the limits: shape 4 takes degree 5 but not 4, and shape 2 takes
    // 51 but not 52. Shape 1 is refused whatever else is valid in the call, and so is code 0.
    EXPECT_EQ(choose(4, 5, 1), std::pair(30, 14));
    EXPECT_EQ(choose(0, 1, -5), std::pair(8, 7));
    EXPECT_EQ(choose(0, 2, -5), std::pair(10, 8));
    EXPECT_EQ(choose(2, 3, -1), std::pair(25, 9));
    EXPECT_EQ(choose(2, 51, 1), std::pair(61, 60));
    EXPECT_THAT([&] { choose(2, 52, 1); }, Raises("Invalid MaxDegree"));
    EXPECT_THAT([&] { choose(4, 4, 1); }, Raises("Invalid MaxDegree"));
    EXPECT_THAT([&] { choose(1, 5, 1); }, Raises("Invalid ConstraintOrder"));
    EXPECT_THAT([&] { choose(0, 5, 0); }, Raises("Invalid Code"));
}

TEST(Polynomial, PoleConversionsAreNotProvided) {
    // Six numbers are room for two points of three coordinates, so the size of the array gives no
    // reason for the exception.
    KIVTColStd_Array1OfReal flat(1, 6);
    KIVTColgp_Array1OfPnt poles(1, 2);
    KIVTColgp_Array1OfPnt2d planarPoles(1, 2);
    EXPECT_THROW(KIVPLib::GetPoles(flat, poles), KIVMathInternalError);
    EXPECT_THROW(KIVPLib::SetPoles(planarPoles, KIVPLib::NoWeights(), flat), KIVMathInternalError);
}

} // namespace
