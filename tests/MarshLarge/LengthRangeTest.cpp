#include "KIVIMathMarshLSCArray.h"
#include "KIVIMathMarshLXYZCArray.h"
#include "MultiResolutionProblems.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using Points = std::vector<KIVMathPoint>;
using Solver = std::unique_ptr<KIVMathMarshSolver>;
using Constraints = std::vector<KIVMathMarshPinpointConstraint>;

constexpr double kSuccess = 1e-3; // of the largest target: the solvers' own test of success

enum class Kind { kDirect, kMultipole, kPartition };

/// The multipole solver's tolerance is absolute: it follows the side of the cloud.
Solver NewSolver(Kind kind, double side) {
    switch (kind) {
    case Kind::kDirect: return Solver(CreateKIVMathMarshSolver(nullptr, nullptr));
    case Kind::kMultipole: return Solver(CreateKIVMathMarshSolverFMM(nullptr, 1e-6 * side, nullptr, 1));
    case Kind::kPartition: return Solver(CreateKIVMathMarshSolverPUM(nullptr, nullptr));
    }
    return nullptr;
}

const char* NameOf(Kind kind) {
    return kind == Kind::kDirect ? "direct" : kind == Kind::kMultipole ? "multipole" : "partition of unity";
}

/// The field F = s G(p / s) on a cloud of side s, with G = exp(0.3 x + 0.2 y - 0.1 z) times the direction: a derivative
/// of total order k is s^(1 - k) 0.3^a 0.2^b (-0.1)^c G.
KIVMathVector Field(const KIVMathPoint& p, double side, const KIVMarshOrders& orders, const KIVMathVector& direction) {
    const KIVMathPoint u(p.AsVector() / side);
    const double rate = std::pow(0.3, orders.x) * std::pow(0.2, orders.y) * std::pow(-0.1, orders.z);
    return std::pow(side, 1 - orders.Total()) * rate * std::exp(0.3 * u.x + 0.2 * u.y - 0.1 * u.z) * direction;
}

KIVMathPoint Scaled(const KIVMathPoint& p, double by) {
    return KIVMathPoint(by * p.AsVector());
}

Points ScaledAll(Points points, double by) {
    for (KIVMathPoint& point : points) point = Scaled(point, by);
    return points;
}

/// Values of the field at the points of the unit cloud scaled by the side, and at every fourth one a derivative of an
/// order up to `highest`, in turn. The multipole solver fits x alone.
Constraints Data(const Points& unit, double side, int highest, Kind kind) {
    const KIVMathVector direction = kind == Kind::kMultipole ? KIVMathVector(1, 0, 0) : KIVMathVector(1, -0.5, 0.25);
    constexpr KIVMarshOrders kDerivatives[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 0, 2}, {0, 2, 0}};
    Constraints constraints;
    for (int i = 0; i < std::ssize(unit); ++i) {
        const KIVMathPoint p = Scaled(unit[i], side);
        constraints.emplace_back(p, p + Field(p, side, {}, direction));
        if (highest == 0 || i % 4 != 0) continue;
        const KIVMarshOrders& orders = kDerivatives[i / 4 % (highest == 1 ? 3 : std::size(kDerivatives))];
        const KIVMathMarshPinpointConstraint pin(p, KIVMathVector(), orders.x, orders.y, orders.z);
        constraints.emplace_back(p, Field(p, side, orders, direction) + pin.IdentityValue(), orders.x, orders.y,
                                 orders.z);
    }
    return constraints;
}

/// The largest component, which unlike the norm has no square to vanish in a tiny cloud.
double Largest(const KIVMathVector& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

/// The largest miss of F at the constraints, each over the largest target of its order.
double Miss(const KIVMathMarshFunction* result, const Constraints& constraints) {
    std::array<double, 3 * KIVMathMarshPinpointConstraint::kMaxOrder + 1> largest{};
    const auto wanted = [](const KIVMathMarshPinpointConstraint& c) { return c.Value() - c.IdentityValue(); };
    for (const auto& c : constraints)
        largest[c.Orders().Total()] = std::max(largest[c.Orders().Total()], Largest(wanted(c)));
    double worst = 0;
    for (const auto& c : constraints)
        worst = Worst(worst,
                      Largest(ValueAt(result, c.PntConverted(), c.Orders()) - wanted(c)) / largest[c.Orders().Total()]);
    return worst;
}

/// What a row asks of a solve: the failure code before any result, or the data met within the bound (a share of the
/// largest target of each order). A refusal or meeting them within the solvers' test is allowed where both are right.
struct Verdict {
    bool mayRefuse;
    double bound;   ///< 0: it must refuse
    int code = 666; ///< of a refusal
};
constexpr Verdict kRefuses{true, 0};
constexpr Verdict kFailsItsTest{true, 0, 100}; // the solve goes on, and the solver's own test refuses it
constexpr Verdict kInterpolates{false, 1e-9};
constexpr Verdict kIterates{false, 1e-5}; // to the multipole solver's tolerance
constexpr Verdict kRefusesOrMeets{true, kSuccess};
constexpr Verdict kMeets{false, kSuccess};

/// An array of the first constraints, with one more entry that is never set.
PinpointArray WithUnsetEntry(const Constraints& constraints, std::ptrdiff_t count) {
    const auto array = PinpointArray::Adopt(CreateMarshPPCArray(static_cast<int>(count + 1)));
    for (int i = 0; i < count; ++i) array->SetConstraint(i, constraints.at(i));
    return array;
}

/// A linear constraint that the first two values differ by what they do, and a second entry that is never set.
template <class Array>
KIVRef<Array> LinearWithUnsetEntry(const Constraints& constraints) {
    if constexpr (std::is_same_v<Array, KIVIMathMarshLXYZCArray>) {
        KIVMathMxNFullMatrix matrix(1, 2, 1.0);
        matrix.SetCoef(0, 0, -1.0);
        const auto array = KIVRef<Array>::Adopt(CreateMarshLXYZCArray(2));
        array->SetConstraint(0, Pinpoints({constraints[0], constraints[2]}).Detach(), matrix);
        return array;
    } else {
        const KIVMathVector coefficient(1, 0, 0);
        const auto array = KIVRef<Array>::Adopt(CreateMarshLSCArray(2));
        array->SetConstraint(0, Pinpoints({constraints[0]}).Detach(), &coefficient, 1);
        return array;
    }
}

TEST(MarshLengthRange, RefusesLengthsWhoseSquaresLeaveTheRangeOfDoubleAndSolvesTheRestAtAnyScale) {
    const Points thirty = RandomCube(30), few = RandomCube(300, 2), many = RandomCube(3000, 3);
    const KIVMathPoint middle(0.5, 0.5, 0.5);
    const auto byKernel = [](double scale) {
        return [=](KIVMathMarshSolver& s) { return s.SolveTI(new Cubic, scale, 0); };
    };
    // The merge floor's square vanishes there, but the points' squared distances do not, nor their ratios to the
    // support.
    const auto narrow = [](double scale) {
        return
            [=](KIVMathMarshSolver& s) { return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, scale, 1), scale, 0); };
    };
    // A frozen factor counts in the merge floor as a kernel scale below 1 does, so that only points within 1e-12 R
    // merge. The cubes of the caller's kernel in a frame of side 1e-100 leave no digits to its factorisation.
    const auto frozen = [=](double factor) {
        return [=](KIVMathMarshSolver& s) { return s.FreezeScale(middle, factor), s.SolveTI(new Cubic, 1, 0); };
    };
    const auto frozenOrder = [=](double factor) {
        return [=](KIVMathMarshSolver& s) { return s.FreezeScale(middle, factor), s.SolveTI(2, 0); };
    };
    const auto byOrder = [](int order, double tolerance) {
        return [=](KIVMathMarshSolver& s) { return s.SolveTI(order, tolerance); };
    };
    // The entries never set come in arrays of their own, beside the data.
    const Constraints values = Data(RandomCube(8, 9), 1, 0, Kind::kDirect),
                      hermite = Data(RandomCube(8, 9), 1, 1, Kind::kDirect);
    const auto besides = [](auto array) {
        return [=](KIVMathMarshSolver& s) { return s.Load(array.Get()), s.SolveTI(2, 1e-9); };
    };
    const auto unsetPinpoint = besides(WithUnsetEntry(values, std::ssize(values) - 1));
    const auto unsetSlope = besides(WithUnsetEntry(hermite, std::ssize(hermite)));
    const auto unsetLinear = besides(LinearWithUnsetEntry<KIVIMathMarshLXYZCArray>(hermite));
    const auto unsetScalar = besides(LinearWithUnsetEntry<KIVIMathMarshLSCArray>(hermite));
    const Points hermite75 = RandomCube(75, 4), hermite150 = RandomCube(150, 5), hermite250 = RandomCube(250, 6);
    const struct {
        std::string name;
        Kind kind;
        const Points& points;
        double side;
        int highest; ///< derivative order
        std::function<int(KIVMathMarshSolver&)> solve;
        Verdict verdict;
    } rows[] = {
        {"a caller's kernel at scale 1", Kind::kDirect, thirty, 1, 0, byKernel(1), kInterpolates},
        {"a caller's kernel at scale 1e-160", Kind::kDirect, thirty, 1, 0, byKernel(1e-160), kRefuses},
        {"a kernel as narrow as a scale of 1e-150", Kind::kDirect, thirty, 1, 0, narrow(1e-150), kInterpolates},
        {"a caller's kernel at scale 1e-170", Kind::kDirect, thirty, 1, 0, byKernel(1e-170), kRefuses},
        {"a caller's kernel at scale 1e-300", Kind::kDirect, thirty, 1, 0, byKernel(1e-300), kRefuses},
        {"a caller's kernel at scale 1e-300", Kind::kMultipole, thirty, 1, 0, byKernel(1e-300), kRefuses},
        {"a caller's kernel at scale 1e-300", Kind::kPartition, many, 1, 0, byKernel(1e-300), kRefuses},
        {"a frozen factor of 1", Kind::kDirect, thirty, 1, 0, frozen(1), kInterpolates},
        {"a frozen factor of 1e-100", Kind::kDirect, thirty, 1, 0, frozen(1e-100), kFailsItsTest},
        {"a frozen factor of 1e-300", Kind::kDirect, thirty, 1, 0, frozen(1e-300), kRefuses},
        {"a frozen factor of 1e-100", Kind::kPartition, many, 1, 0, frozen(1e-100), kFailsItsTest},
        {"order 2, a frozen factor of 1e-12", Kind::kDirect, thirty, 1, 0, frozenOrder(1e-12), kInterpolates},
        {"order 2, a frozen factor of 1e-100", Kind::kDirect, thirty, 1, 0, frozenOrder(1e-100), kInterpolates},
        {"order 2, a frozen factor of 1e-100", Kind::kPartition, many, 1, 0, frozenOrder(1e-100), kInterpolates},
        {"order 2, a frozen factor of 1e-300", Kind::kPartition, many, 1, 0, frozenOrder(1e-300), kRefuses},
        {"side 1", Kind::kDirect, few, 1, 0, byOrder(2, 1e-9), kInterpolates},
        {"side 1e-160", Kind::kDirect, few, 1e-160, 0, byOrder(2, 1e-9), kInterpolates},
        {"side 1e-170", Kind::kDirect, few, 1e-170, 0, byOrder(2, 1e-9), kRefuses},
        {"side 1e-200", Kind::kDirect, few, 1e-200, 0, byOrder(2, 1e-9), kRefuses},
        {"side 1e154", Kind::kDirect, few, 1e154, 0, byOrder(2, 1e-9), kInterpolates},
        {"side 1e155", Kind::kDirect, few, 1e155, 0, byOrder(2, 1e-9), kRefuses},
        {"side 1", Kind::kMultipole, many, 1, 0, byOrder(2, 1e-9), kIterates},
        {"side 1e-200", Kind::kMultipole, many, 1e-200, 0, byOrder(2, 1e-9), kRefuses},
        {"side 1", Kind::kPartition, many, 1, 0, byOrder(2, 1e-9), kInterpolates},
        {"side 1e-160", Kind::kPartition, many, 1e-160, 0, byOrder(2, 1e-9), kInterpolates},
        {"side 1e-170", Kind::kPartition, many, 1e-170, 0, byOrder(2, 1e-9), kRefuses},
        {"side 1e-200", Kind::kPartition, many, 1e-200, 0, byOrder(2, 1e-9), kRefuses},
        {"Hermite data, 75 points", Kind::kDirect, hermite75, 1, 1, byOrder(1, 0), kMeets},
        {"Hermite data, 75 points, side 1e-200", Kind::kDirect, hermite75, 1e-200, 1, byOrder(1, 0), kRefusesOrMeets},
        {"second derivatives, 150 points", Kind::kDirect, hermite150, 1, 2, byOrder(2, 0), kMeets},
        {"second derivatives, 150 points, side 1e-200", Kind::kDirect, hermite150, 1e-200, 2, byOrder(2, 0),
         kRefusesOrMeets},
        {"second derivatives, 250 points", Kind::kDirect, hermite250, 1, 2, byOrder(3, 0), kMeets},
        {"second derivatives, 250 points, side 1e-200", Kind::kDirect, hermite250, 1e-200, 2, byOrder(3, 0),
         kRefusesOrMeets},
        {"Hermite data, 150 points", Kind::kPartition, hermite150, 1, 1, byOrder(2, 0), kMeets},
        {"Hermite data, 150 points, side 1e-200", Kind::kPartition, hermite150, 1e-200, 1, byOrder(2, 0),
         kRefusesOrMeets},
        {"Hermite data, 250 points", Kind::kPartition, hermite250, 1, 1, byOrder(3, 0), kMeets},
        {"Hermite data, 250 points, side 1e-200", Kind::kPartition, hermite250, 1e-200, 1, byOrder(3, 0),
         kRefusesOrMeets},
        {"a pinpoint never set", Kind::kDirect, many, 1, 0, unsetPinpoint, kRefuses},
        {"a pinpoint never set", Kind::kMultipole, many, 1, 0, unsetPinpoint, kRefuses},
        {"a pinpoint never set", Kind::kPartition, many, 1, 0, unsetPinpoint, kRefuses},
        {"Hermite data with an entry never set", Kind::kPartition, many, 1, 0, unsetSlope, kRefuses},
        {"a linear constraint never set", Kind::kDirect, many, 1, 0, unsetLinear, kRefuses},
        {"a linear constraint never set", Kind::kMultipole, many, 1, 0, unsetLinear, kRefuses},
        {"a linear constraint never set", Kind::kPartition, many, 1, 0, unsetLinear, kRefuses},
        {"a linear-scalar constraint never set", Kind::kDirect, many, 1, 0, unsetScalar, kRefuses},
        {"a linear-scalar constraint never set", Kind::kMultipole, many, 1, 0, unsetScalar, kRefuses},
        {"a linear-scalar constraint never set", Kind::kPartition, many, 1, 0, unsetScalar, kRefuses},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + " through the " + NameOf(row.kind) + " solver");
        const Constraints constraints = Data(row.points, row.side, row.highest, row.kind);
        const Solver solver = NewSolver(row.kind, row.side);
        solver->Load(Pinpoints(constraints).Get());
        const int code = row.solve(*solver);
        if (code != 0 && row.verdict.mayRefuse) {
            EXPECT_EQ(code, row.verdict.code);
            EXPECT_EQ(solver->GetResult(), nullptr);
            continue;
        }
        ASSERT_EQ(code, 0);
        EXPECT_LT(Miss(solver->GetResult(), constraints), row.verdict.bound);
    }
}

TEST(MarshLengthRange, TheMultiResolutionFitWidensARadiusBelowTheRoundingOfTheCloud) {
    const Points points = FibonacciSphere(2000);
    const auto fitWith = [&](double radius) {
        const auto fit = Approximation(points, Ripple, radius, 1e-3);
        const int code = fit->Run();
        return std::make_pair(code, KIVRef<KIVMathMarshFunction>(code == 0 ? fit->GetResult() : nullptr));
    };
    const auto [code, small] = fitWith(1e-3);
    ASSERT_EQ(code, 0);
    for (const double radius : {1e-160, 1e-300}) {
        SCOPED_TRACE(radius);
        const auto [tinyCode, tiny] = fitWith(radius);
        ASSERT_EQ(tinyCode, 0);
        EXPECT_LT(MaxError(tiny.Get(), points, small.Get()), 1e-9);
    }
}

TEST(MarshLengthRange, TheMultiResolutionFitRefusesLengthsWhoseSquaresVanishOrGivesTheUnscaledFitScaled) {
    const Points points = FibonacciSphere(20000), probes = FibonacciSphere(500);
    const auto fitAt = [&](double side) {
        const auto fit = Approximation(
            ScaledAll(points, side), [=](const KIVMathPoint& p) { return side * Ripple(Scaled(p, 1 / side)); },
            0.2 * side, 1e-3 * side);
        const int code = fit->Run();
        return std::make_pair(code, KIVRef<KIVMathMarshFunction>(code == 0 ? fit->GetResult() : nullptr));
    };
    const auto [code, unscaled] = fitAt(1);
    ASSERT_EQ(code, 0);
    EXPECT_LT(MaxError(unscaled.Get(), points, AlongX(Ripple)), 3e-3);
    for (const double side : {1e150, 1e-160, 3e-162, 1e-170, 1e-300}) {
        SCOPED_TRACE(side);
        const auto [scaledCode, scaled] = fitAt(side);
        if (side < 1e-154 && scaledCode != 0) {
            EXPECT_EQ(scaledCode, 666);
            EXPECT_EQ(scaled, nullptr);
            continue;
        }
        ASSERT_EQ(scaledCode, 0);
        const auto back = [&](const KIVMathPoint& p) { return ValueAt(scaled.Get(), Scaled(p, side)) / side; };
        EXPECT_LT(MaxError(unscaled.Get(), probes, back), 1e-6);
    }
}

} // namespace
