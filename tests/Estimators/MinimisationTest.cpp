/*
 * Checks the cost functions behind the plane and cylinder fits, then the minimiser that works on
 * them. The derivatives are compared with finite differences first, because the Newton and BFGS
 * searches rely on them. The minimiser is then run within box bounds on a curved valley with a
 * known minimum, and finally on the normal cost itself, where stationarity is the criterion.
 */
#include "Cylinders.h"
#include "KIVCylinderFromCloud.h"
#include "KIVIntegerPower.h"
#include "KIVMathMinimizeRN.h"
#include "KIVPlaneByNormaleFunction.h"
#include "KIVPlaneByTangenteFunction.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

using namespace support;

namespace {

/// Compares the gradient and the Hessian with central differences.
void ExpectExactDerivatives(const KIVMathFunctionRN& function, std::vector<double> x) {
    constexpr double kStep = 1e-6;
    const std::size_t n = x.size();
    std::vector<double> gradient(n), hessian(n * n), ahead(n), behind(n);
    // The second argument is a sum of flags: 1 for the value, 2 for the gradient and 4 for the
    // Hessian. What is not requested, here the value, may be null.
    function.Eval(x.data(), 6, nullptr, gradient.data(), hessian.data());
    for (std::size_t i = 0; i < n; ++i) {
        double high = 0, low = 0;
        x[i] += kStep;
        function.Eval(x.data(), 3, &high, ahead.data(), nullptr);
        // The point goes one step ahead, two back and one ahead again, so it is restored before
        // the next coordinate.
        x[i] -= 2 * kStep;
        function.Eval(x.data(), 3, &low, behind.data(), nullptr);
        x[i] += kStep;
        EXPECT_NEAR(gradient[i], (high - low) / (2 * kStep), 1e-7 * std::abs(high)) << i;
        // Row i of the Hessian is the change of the whole gradient along coordinate i.
        for (std::size_t j = 0; j < n; ++j)
            EXPECT_NEAR(hessian[i * n + j], (ahead[j] - behind[j]) / (2 * kStep), 1e-6 * std::abs(high)) << i << j;
    }
}

TEST(CostFunctions, DerivativesMatchDifferences) {
    const KIVMathSetOfVectors vectors = Cone(5, 50);
    const KIVMathSetOfPoints points{{1, 0, 0.3}, {-0.5, 1, 1}, {0.2, -1, -0.7}};
    const KIVTolerance tolerance(1.5);
    for (const int exponent : {1, 2, 3}) {
        SCOPED_TRACE(exponent);
        // The derivatives are taken on the duplicate, so an incomplete copy would show up as well.
        // It lives until the end of the statement.
        ExpectExactDerivatives(*KIVPlaneByNormaleFunction(&vectors, exponent, 2).Duplicate(), {0.3, -0.5, 0.4});
        ExpectExactDerivatives(*KIVPlaneByTangenteFunction(&vectors, exponent, 2).Duplicate(), {0.3, -0.5, 0.4});
        KIVCylinderFromCloud cylinder(&points, &tolerance);
        cylinder.SetExponent(exponent);
        cylinder.SetReference(3, {0.1, 0.2, -0.6});
        ExpectExactDerivatives(cylinder, {0.4, -0.3, 1.7, 1.4, 0.3, -0.2, 0.1});
    }
}

TEST(CostFunctions, HaveTheirClosedFormsAndSayWhereTheyHaveNone) {
    const KIVMathSetOfVectors z{{0, 0, 1}}, xy{{1, 0, 0}, {0, 1, 0}};
    const KIVPlaneByNormaleFunction normal(&z, 1, 1000);
    const KIVPlaneByTangenteFunction tangent(&xy, 3, 1);
    const double unit[] = {0, 0, 1}, twice[] = {0, 0, 2}, slanted[] = {1, 0, 1}, zero[] = {0, 0, 0};
    // The second term is the weight times (s - 1)^2 / s for the squared length s: s = 4 gives 9/4
    // here, and s = 2 gives the 0.5 of the next line. At s = 0 it has no value, hence the special
    // results below.
    EXPECT_DOUBLE_EQ(normal.Eval(twice), 1 + 1000 * 9.0 / 4);
    EXPECT_DOUBLE_EQ(tangent.Eval(slanted), std::pow(1.22, 6) + 0.5);

    TraceCapture traces;
    EXPECT_TRUE(normal.IsStationary(unit));
    EXPECT_FALSE(normal.IsStationary(twice));
    EXPECT_EQ(normal.Eval(zero), -1e25);
    EXPECT_EQ(tangent.Eval(zero), 0);
    for (const char* text : {" grd non null ", " vector: null", "Eval division par 0"})
        EXPECT_TRUE(traces.Contains(text));
}

/// (1 - x)^2 + steepness (y - x^2)^2, with y measured in the given unit.
class Valley final : public KIVMathFunctionRN {
public:
    Valley(double steepness, double unit) : KIVMathFunctionRN(2), _steepness(steepness), _unit(unit) {}

    std::unique_ptr<KIVMathFunctionRN> Duplicate() const override { return std::make_unique<Valley>(*this); }
    double Eval(const double* x) const override {
        return kiv::IntegerPower(1 - x[0], 2) + _steepness * kiv::IntegerPower(Wall(x), 2);
    }
    double EvalFirstDeriv(const int& i, const double* x) const override {
        return (i == 0 ? 2 * (x[0] - 1) : 0) + 2 * _steepness * Wall(x) * Slope(i, x);
    }
    double EvalSecondDeriv(const int& i, const int& j, const double* x) const override {
        return (i + j == 0 ? 2 - 4 * _steepness * Wall(x) : 0) + 2 * _steepness * Slope(i, x) * Slope(j, x);
    }

private:
    // The distance from the valley floor y = x^2. Slope is its derivative, and its only second
    // derivative is the -2 that yields the extra term at i = j = 0.
    double Wall(const double* x) const { return x[1] * _unit - x[0] * x[0]; }
    double Slope(int i, const double* x) const { return i == 0 ? -2 * x[0] : _unit; }

    double _steepness;
    double _unit;
};

TEST(MinimizeRN, FollowsACurvedValleyToItsEndOrToAFace) {
    for (const auto method : {&KIVMathMinimizeRN::MinimizeNewton, &KIVMathMinimizeRN::MinimizeBFGS})
        for (const double unit : {1.0, 1e-9, 1e9})
            for (const double face : {1e21, 0.5, 0.0})
                for (const double startY : {1.0, 5.0}) { // the Hessian is indefinite at the second
                    SCOPED_TRACE(testing::Message() << unit << ' ' << face << ' ' << startY);
                    const Valley valley(100, unit);
                    double x[] = {-1.2, startY / unit};
                    EXPECT_EQ((KIVMathMinimizeRN(valley).*method)(x, {{-1e21, face}, {-1e21, 1e21}}), 0);
                    // On the floor the cost is (1 - x)^2, so a face below 1 stops the search on
                    // the face: 0.5 ends at (0.5, 0.25).
                    const double end = std::min(face, 1.0);
                    EXPECT_NEAR(x[0], end, 1e-9);
                    EXPECT_NEAR(x[1] * unit, end * end, 1e-9);
                }
}

TEST(MinimizeRN, LeavesItsBestPointWhenItDoesNotConverge) {
    const Valley valley(1e13, 1);
    // The start lies on the valley floor, where the cost is 2.2^2 = 4.84. The walls are so steep
    // that the search gives up, but it must still hand back a lower point than this.
    double x[] = {-1.2, 1.44};
    EXPECT_EQ(KIVMathMinimizeRN(valley).MinimizeBFGS(x, KIVMathIntervalND(2, {-9, 9})), 1);
    EXPECT_LT(valley.Eval(x), 2.2 * 2.2 - 1e-3);
}

TEST(MinimizeRN, NewtonMakesTheNormalCostStationaryAtEveryExponent) {
    Random random;
    for (int trial = 0; trial < 60; ++trial) {
        const double spread = random.Uniform(0.02, 2);
        KIVMathSetOfVectors normals(3 + random.Index(20));
        for (KIVMathVector& normal : normals) normal = (KIVMathVector(1, 1, 1) + spread * random.Vector()).Normalized();
        // The shift is applied after the remainder, so the exponent runs through 1, 2, 4 and 8.
        const KIVPlaneByNormaleFunction cost(&normals, 1 << trial % 4, 1000);
        double x[] = {normals[0].x, normals[0].y, normals[0].z};
        KIVMathMinimizeRN(cost).MinimizeNewton(x, KIVMathIntervalND(3, {-2, 2}));
        // The return code is not examined; only a vanishing gradient counts.
        EXPECT_TRUE(cost.IsStationary(x)) << trial << ' ' << spread;
    }
}

} // namespace
