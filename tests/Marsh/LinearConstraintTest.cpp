/*
 * Solves a scattered-data deformation under linear equations that couple its values at several
 * points, then puts the result back into those equations to measure what is left. One group of
 * tests mixes plain pinpoints with vector and scalar equations, with or without a pre-function or
 * a symmetry plane, and loads them into a solver before solving. The structural tests go one step
 * further back: a constraint object first generates pinpoints and difference equations, which are
 * then loaded and solved. A solver works on displacements, so the identity has to be added back
 * before a result is compared with a target position. Return code 0 means success throughout.
 */
#include "KIVMathStructuralConstraint.h"
#include "MarshProblems.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace support;
using Constraints = std::vector<KIVMathMarshPinpointConstraint>;
using Structural = KIVMathStructuralConstraint;

// Lies outside the polynomial orders used here (0 to 6), so one int can carry either kind of solve
// through the case tables.
constexpr int kWendland = -1;

int Solve(KIVMathMarshSolver& solver, int order) {
    return order == kWendland ? solver.SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.6, 1), 1, 1e-9)
                              : solver.SolveTI(order, 1e-9);
}

/// Pinpoints and linear constraints in a box 30 wide, so that a wrong power of the scale shows.
struct MixedProblem {
    // Draws come from one seeded generator, so reordering these statements changes the data of the
    // tests that use it.
    MixedProblem() {
        for (const KIVMathPoint& p : RandomCube(70, 1, 0, 30)) pinpoints.emplace_back(p, p + random.Vector());
        for (int i = 0; i < 2; ++i) {
            KIVMathMxNFullMatrix matrix(2, 3);
            for (int k = 0; k < 6; ++k) matrix.GetCoefficients()[k] = random.Uniform(-1, 1);
            // The derivative member goes to vector constraint 1 and scalar constraint 0, so both
            // kinds meet it while each also keeps one constraint made of plain values.
            vectors->SetConstraint(i, Members(i == 1).Detach(), matrix);
            KIVMathVector coefficients[6];
            for (KIVMathVector& coefficient : coefficients) coefficient = random.Vector();
            // Six coefficient vectors make two equations over three members, stored equation by
            // equation: member k of equation row sits at 3 * row + k, as WorstError reads it.
            scalars->SetConstraint(i, Members(i == 0).Detach(), coefficients, 2);
        }
    }

    PinpointArray Members(bool withDerivative) {
        Constraints members;
        for (int k = 0; k < 3; ++k) {
            const KIVMathVector p = random.Vector(0, 30);
            const bool derivative = withDerivative && k == 1;
            // A value target starts from the point because the identity maps p to p. A derivative
            // target must not, since the identity contributes only a unit vector there.
            members.emplace_back(p, (derivative ? KIVMathVector() : p) + random.Vector(), 0, derivative, 0);
        }
        return Pinpoints(members);
    }

    /// The largest error that identity + pre-function + result leaves in a loaded equation.
    double WorstError(const KIVMathMarshSolver& solver, bool withVectors, bool withScalars) const {
        // Residual of one member: identity plus pre-function plus result, minus target. The
        // functions are evaluated at the converted point with the member's derivative orders,
        // while the identity uses the original point.
        const auto errorOf = [&](const KIVMathMarshPinpointConstraint& c) {
            // The y derivative of (x, y, z) is (0, 1, 0); y is the one direction in which Members
            // creates derivatives.
            const KIVMathVector identity = c.Idy() ? KIVMathVector(0, 1, 0) : c.Pnt();
            return identity + ValueAt(solver.GetPreFunc(), c.PntConverted(), c.Orders()) +
                   ValueAt(solver.GetResult(), c.PntConverted(), c.Orders()) - c.Value();
        };
        double worst = 0;
        for (const KIVMathMarshPinpointConstraint& c : pinpoints) worst = Worst(worst, errorOf(c).Norm());
        for (int i = 0; i < 2; ++i)
            for (int row = 0; row < 2; ++row) {
                // Members of a linear constraint may miss their own targets. Only the weighted sum
                // of their residuals has to vanish: a vector per matrix row, or one number per row
                // of dot products.
                KIVMathVector vector;
                double scalar = 0;
                for (int k = 0; k < 3; ++k) {
                    vector += vectors->GetCoefficients(i)->GetCoef(row, k) *
                              errorOf(*vectors->GetMembers(i)->GetConstraint(k));
                    scalar += scalars->GetCoefficients(i)[3 * row + k].Dot(
                        errorOf(*scalars->GetMembers(i)->GetConstraint(k)));
                }
                // A family that was not loaded counts as 0, because nothing makes its equations
                // hold.
                worst = Worst(worst, Worst(withVectors ? vector.Norm() : 0, withScalars ? std::abs(scalar) : 0));
            }
        return worst;
    }

    Random random{8};
    Constraints pinpoints;
    KIVRef<KIVIMathMarshLXYZCArray> vectors = KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(2));
    KIVRef<KIVIMathMarshLSCArray> scalars = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(2));
};

// Checks that the solver fits only what the pre-function leaves over, for several orders and mixes
// of constraints, and that solving a second time keeps the accuracy.
TEST(MarshLinearConstraints, HoldOnTopOfAPreFunction) {
    const MixedProblem problem;
    const auto first = DirectSolver(Pinpoints(RandomCube(20, 9, 0, 30), Ripples));
    ASSERT_EQ(first->SolveTI(3, 1e-9), 0);
    KIVMathMarshFunction* clone = nullptr;
    ASSERT_EQ(first->GetResult()->Clone(clone, 0), 0);
    const KIVRef<KIVMathMarshFunction> preFunction = clone;

    const struct {
        int order;
        bool vectors, scalars;
        // Text that must appear in the trace. In the order 6 case it reports a failed Cholesky
        // attempt, yet the solve must still return 0 and meet the same error bound.
        const char* trace; // shows the path taken
    } cases[] = {
        {2, true, true, ""},
        {3, true, true, ""},
        {3, true, false, ""},
        {6, true, true, "SolveTI3 : Echec d'algo Chol"},
        {kWendland, false, true, "FreezeProfil"},
        {kWendland, true, false, "Factorize Sparse"},
        {kWendland, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << ' ' << c.vectors << ' ' << c.scalars);
        // Created before the solver and anew for each case, so one case cannot pass on the
        // messages of another.
        TraceCapture trace;
        const auto solver = DirectSolver(Pinpoints(problem.pinpoints));
        if (c.vectors) solver->Load(problem.vectors.Get());
        if (c.scalars) solver->Load(problem.scalars.Get());
        solver->SetPreFunc(preFunction.Get());
        solver->ActivatePreFunc(1);
        ASSERT_EQ(Solve(*solver, c.order), 0);
        EXPECT_LT(problem.WorstError(*solver, c.vectors, c.scalars), 1e-8);
        EXPECT_TRUE(trace.Contains(c.trace));
        EXPECT_EQ(solver->IsContainLSC(), c.scalars);
        EXPECT_FALSE(solver->IsStreamable());
        ASSERT_EQ(solver->SolveTIAgain(0), 0);
        EXPECT_LT(problem.WorstError(*solver, c.vectors, c.scalars), 1e-8);
    }
}

// The three directions have determinant 7, so they are independent: a residual whose dot product
// with each is zero is itself zero. The equations therefore pin point 0 exactly as an ordinary
// pinpoint would, and both solvers must agree.
TEST(MarshLinearConstraints, ThreeScalarEquationsActAsOnePinpoint) {
    const auto points = RandomCube(30);
    const auto reference = DirectSolver(Pinpoints(points, Ripples));
    // Point 0 is left out here and comes back through the scalar equations, leaving 29 pinpoints
    // against 30 in the reference.
    const auto solver = DirectSolver(Pinpoints(std::span(points).subspan(1), Ripples));
    const auto scalars = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1));
    const KIVMathVector directions[] = {{1, 1, 0}, {0, 2, 1}, {1, 0, 3}};
    ASSERT_EQ(scalars->SetConstraint(0, Pinpoints(std::span(points).first(1), Ripples).Detach(), directions, 3), 0);
    solver->Load(scalars.Get());
    for (KIVMathMarshSolver* each : {reference.get(), solver.get()}) {
        // Requested before solving, because the solution and second member are read back
        // afterwards.
        each->KeepSolAndSecMember(1);
        ASSERT_EQ(each->SolveTI(2, 1e-9), 0);
    }
    EXPECT_LT(MaxError(solver->GetResult(), RandomCube(20, 5), reference->GetResult()), 1e-12);
    EXPECT_NEAR(solver->GetEnergy(), reference->GetEnergy(), 1e-12);

    double *byComponent = nullptr, *byTerm = nullptr;
    int size = 0;
    ASSERT_EQ(solver->GetPolyPart(byComponent, size), 0);
    ASSERT_EQ(reference->GetPolyPart(byTerm, size), 0);
    ASSERT_EQ(size, 12);
    // The coupled solve stores four terms per component, the reference three components per term.
    // For i = 5, term 1 of z, the coupled index is 2 * 4 + 1 = 9.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(byComponent[i % 3 * 4 + i / 3], byTerm[i], 1e-12);

    // The coupled unknowns are three blocks of 29 weights, then the multipliers of the three equations.
    int polySize = 0;
    double *solution = nullptr, *secondMember = nullptr;
    ASSERT_EQ(solver->GetSolAndSecMember(solution, secondMember, size, polySize, nullptr), 0);
    ASSERT_EQ(size, 90);
    EXPECT_EQ(polySize, 12);
    // Index 29 opens the y block, and the first pinpoint of this solver is points[1]. Index 89 = 3
    // * 29 + 2 is the third equation, whose right side is its direction dotted with the target of
    // point 0.
    EXPECT_NEAR(secondMember[29], Ripples(points[1]).y, 1e-15);
    EXPECT_NEAR(secondMember[89], directions[2].Dot(Ripples(points[0])), 1e-15);
    EXPECT_NEAR(std::inner_product(solution, solution + size, secondMember, 0.0), reference->GetEnergy(), 1e-12);
    // The getters hand over arrays that the caller releases with delete[].
    for (double* array : {byComponent, byTerm, solution, secondMember}) delete[] array;

    const KIVMathPlane plane;
    // With scalar equations already loaded, adding a symmetry plane makes the solve return 33.
    solver->LoadSymPlane(&plane);
    EXPECT_EQ(solver->SolveTI(2, 1e-9), 33);
}

/// Loads F(a) + sign F(b) = target as a linear-XYZ constraint, or its x as a linear-scalar one.
void LoadPair(KIVMathMarshSolver& solver, const KIVMathPoint& a, double sign, const KIVMathPoint& b,
              const KIVMathVector& target, bool scalar = false) {
    // Targets a + target and b cancel the identity: (a + F(a) - a - target) + sign * (b + F(b) -
    // b) leaves F(a) + sign * F(b) - target.
    KIVIMathMarshPPCArray* members = Pinpoints({{a, a + target}, {b, b}}).Detach();
    if (scalar) {
        const auto array = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1));
        // Only x is constrained; the y and z parts of target play no role in this branch.
        const KIVMathVector coefficients[] = {{1, 0, 0}, {sign, 0, 0}};
        array->SetConstraint(0, members, coefficients, 1);
        solver.Load(array.Get());
    } else {
        const auto array = KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(1));
        KIVMathMxNFullMatrix coefficients(1, 2, 1.0);
        coefficients.SetCoef(0, 1, sign);
        array->SetConstraint(0, members, coefficients);
        solver.Load(array.Get());
    }
}

// Forces a jump of 0.05 between two points that move together. The solver may give up once the gap
// is small, but a return of 0 must come with an accurate result.
TEST(MarshLinearConstraints, AJumpThatRoundingDrownsIsNoSuccess) {
    const auto points = RandomCube(30);
    const KIVMathPoint a(0.31, 0.42, 0.53);
    const KIVMathVector jump(0.05, 0, 0);
    for (const bool scalar : {false, true})
        for (const int order : {kWendland, 0, 1, 2, 3})
            for (double gap = 1e-3; gap > 1e-17; gap /= 4) {
                SCOPED_TRACE(testing::Message() << scalar << ", order " << order << ", gap " << gap);
                const KIVMathPoint b = a + gap * KIVMathVector(0.3, 0.5, 0.8);
                const auto solver = DirectSolver(Pinpoints(points, Ripples));
                LoadPair(*solver, a, -1, b, jump, scalar);
                const int code = Solve(*solver, order);
                // Gaps 1e-3 and 2.5e-4 must be solved; from 6.25e-5 down, an error code is
                // accepted.
                EXPECT_TRUE(code == 0 || gap < 1e-4);
                if (code != 0) continue;
                const KIVMathMarshFunction* f = solver->GetResult();
                EXPECT_NEAR((ValueAt(f, a) - ValueAt(f, b)).x, jump.x, 3e-4);
                EXPECT_LT(MaxError(f, points, Ripples), 3e-4);
            }
}

// At height 0.1, b mirrors a, so F(b) is F(a) with its normal part reversed. The difference can
// then only be normal and the sum only tangential, and the rest of the target has to be dropped.
// At height 0.2 the points are not mirror images and the full target must hold.
TEST(MarshLinearConstraints, BetweenMirrorImagesAskOnlyWhatSymmetryLeavesOpen) {
    const auto points = RandomCube(30);
    const KIVMathPlane plane({0.1, 0.2, 0.3}, {1, 2, 3});
    const KIVMathVector normal = plane.GetNormal(), along = 0.03 * plane.GetFirstDirection(), across = 0.05 * normal;
    const KIVMathPoint foot = plane.EvalPoint(0.3, 0.2), a = foot - 0.1 * normal;
    const struct {
        double sign, height;
        KIVMathVector expected;
    } cases[] = {{-1, 0.1, across}, {1, 0.1, along}, {-1, 0.2, along + across}};
    for (const auto& c : cases)
        for (const int order : {kWendland, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.sign << ' ' << c.height << ", order " << order);
            const KIVMathPoint b = foot + c.height * normal;
            const auto solver = DirectSolver(Pinpoints(points, Ripples));
            solver->LoadSymPlane(&plane);
            LoadPair(*solver, a, c.sign, b, along + across);
            ASSERT_EQ(Solve(*solver, order), 0);
            const KIVMathMarshFunction* f = solver->GetResult();
            EXPECT_LT((ValueAt(f, a) + c.sign * ValueAt(f, b) - c.expected).Norm(), 1e-10);
            EXPECT_LT(MaxError(f, points, Ripples), 1e-10);
        }
}

TEST(StructuralConstraint, EachKindHoldsOnceSolved) {
    const KIVMathPoint p(0.3, 0.4, 0.5);
    // Has length 1 (0.36 + 0.64), so the probes below sit exactly kRadius from p.
    const KIVMathVector normal(0.6, 0, 0.8);
    constexpr double kRadius = 0.05, kValue = 0.7;
    KIVMathTransformation stretch({2, 0, 0, 0, 1, 0.5, 0, 0, 3}, {1, -1, 2});
    const struct {
        Structural::ConstraintType type;
        // Expected numbers of generated pinpoints and difference equations, followed by which
        // behaviours to check: no change across the normal, unit slope along it.
        int pinpoints, differences;
        bool across, along;
    } cases[] = {
        {Structural::SimpleContact, 2, 0, false, true}, {Structural::Tangent, 0, 2, true, false},
        {Structural::Gradient, 0, 3, true, true},       {Structural::StucturalContact, 2, 2, true, true},
        {Structural::PinTangent, 1, 2, true, false},    {Structural::PartialDerivative, 0, 1, false, true},
    };
    for (const auto& c : cases)
        for (const bool alone : {true, false}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", alone " << alone);
            KIVIMathMarshPPCArray* pinpoints = nullptr;
            KIVIMathMarshLXYZCArray* linear = nullptr;
            const Structural constraint(p, normal, kRadius, c.type, kValue, alone ? nullptr : &stretch);
            ASSERT_EQ(constraint.GenerateConstraint(pinpoints, linear), 0);
            // A kind that needs no pinpoints or no differences may leave that pointer null, which
            // counts as zero.
            EXPECT_EQ(pinpoints ? pinpoints->GetNbConstraints() : 0, c.pinpoints);
            EXPECT_EQ(linear ? linear->GetNbConstraints() : 0, c.differences);

            const auto solver = DirectSolver(PinpointArray::Adopt(pinpoints));
            solver->Load(KIVRef<KIVIMathMarshLXYZCArray>::Adopt(linear).Get());
            if (!alone) solver->Load(Pinpoints(RandomCube(30, 1, -2, 5), Ripples).Get());
            ASSERT_EQ(solver->SolveTI(3, 1e-9), 0);

            const auto field = [&](const KIVMathVector& direction) {
                const KIVMathPoint at = p + kRadius * direction;
                // The transformation moves the probe positions but not the expected values, so the
                // same numbers apply with and without it.
                return ValueAt(solver->GetResult(), alone ? at : stretch * at).x;
            };
            const KIVMathPlane across(p, normal);
            for (const KIVMathVector& d : {across.GetFirstDirection(), across.GetSecondDirection()})
                EXPECT_NEAR(c.across ? field(d) - field(-d) : 0, 0, 1e-8);
            // Unit slope over a distance of 2 * kRadius gives 0.1. When the slope is not fixed,
            // the expression compares 0.1 with itself and passes.
            EXPECT_NEAR(c.along ? field(normal) - field(-normal) : 2 * kRadius, 2 * kRadius, 1e-8);
            if (c.pinpoints > 0) {
                // A single pinpoint holds kValue at the centre. A pair holds it halfway, so the
                // probe on the normal side reads 0.75 and kRadius is taken off.
                EXPECT_NEAR(c.pinpoints == 1 ? field({}) : field(normal) - kRadius, kValue, 1e-8);
            }
        }
}

TEST(StructuralConstraint, NeedsARadiusUnlessItIsAPlainValue) {
    const KIVMathPoint p(1, 2, 3);
    KIVIMathMarshPPCArray* pinpoints = nullptr;
    KIVIMathMarshLXYZCArray* linear = nullptr;
    EXPECT_EQ(Structural(p, {0, 0, 1}, 0, Structural::Tangent, 0, nullptr).GenerateConstraint(pinpoints, linear), 29);
    EXPECT_EQ(Structural(p, {0, 0, 1}, -1, Structural::SimpleContact, 0, nullptr).GenerateConstraint(pinpoints, linear),
              29);

    TraceCapture trace;
    // A zero normal turns the gradient request into a SimpleContact of radius 0, which generates
    // one pinpoint and no difference equations.
    const Structural withoutNormal(p, {}, 0.5, Structural::Gradient, 4, nullptr);
    withoutNormal.DumpDebugZMD(KIVZMDOutput::GetOut());
    EXPECT_EQ(trace.Text(), " degenerated structural constraint Radius = 0 << ( 0.5 type = 0 ( 2 )\n"
                            "1 2 3 0 0 0 0 4 SimpleContact\n");
    ASSERT_EQ(withoutNormal.GenerateConstraint(pinpoints, linear), 0);
    const auto array = PinpointArray::Adopt(pinpoints);
    EXPECT_EQ(linear, nullptr);
    ASSERT_EQ(array->GetNbConstraints(), 1);
    // The value 4 is added to x of the point: (1 + 4, 2, 3).
    EXPECT_EQ(array->GetConstraint(0)->Value(), KIVMathVector(5, 2, 3));
}

} // namespace
