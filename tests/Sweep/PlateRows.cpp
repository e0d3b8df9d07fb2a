/*
 * Turns the input's points into plate constraints, solves or converts them, and lists the
 * resulting numbers. The solver rows load constraint arrays into a PlateFit and sample the
 * function it finds, while the continuity rows build derivatives from the points and read back the
 * constraints that the builders make of them. Raw pointers from the builders go through Own, which
 * holds them while they are read or loaded. The misuse functions check which calls answer with
 * null, false or a code and which ones throw.
 */
#include "KIVIMathPlateCurvLSCArray.h"
#include "KIVListOfDoubleArray.h"
#include "KIVMathPlateBuilders.h"
#include "KIVMathPlateContinuity.h"
#include "KIVMathPlateUtilities.h"
#include "KIVTranslateConstraintArray.h"
#include "Plates.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <span>

namespace sweep {
namespace {

using support::Own;
using support::PlateFit;
using support::PlatePins;
using support::PlatePoints;
using Numbers = std::vector<double>;

// The angle tolerance shared by the continuity builders; ConvertToTransverse also passes a
// hundredth of it.
constexpr double kAngle = 0.01;

// A span accepts vectors, arrays and a pointer with a length alike, and a temporary vector lives
// until the call returns. The span must not view numbers itself, because the insertion may
// reallocate it.
void Append(Numbers& numbers, std::span<const double> more) {
    numbers.insert(numbers.end(), more.begin(), more.end());
}

/// Each point is the value at its own x and y.
PlatePins Pins(const Input& input) {
    PlatePins pins;
    for (const KIVMathPoint& point : input.points) pins.push_back({{point.x, point.y}, point.AsVector()});
    return pins;
}

KIVRef<KIVIMathPlatePPCArray> PinArray(const Input& input) {
    return support::PinArray(Pins(input));
}

/// The stored form, and values and derivatives over the healthy patch.
void AppendFunction(Numbers& numbers, const KIVMathPlateFunction& function, const Input& input) {
    Append(numbers, support::PlateData(function).doubles);
    // The sample positions depend on the size alone and not on the points, so a number that is not
    // finite comes from the function and not from where it was evaluated. Order 0 is the value
    // itself.
    for (const KIVMathPoint2D& uv : support::JitteredUVGrid(9, 1, input.size))
        for (int order = 0; order <= 2; ++order) Append(numbers, Coordinates(function.EvalDerivative(uv, order, 0)));
}

/// The functions of the orders at which the fit succeeds.
Outcome Solve(PlateFit& fit, const Input& input) {
    // An order that fails is passed over. If all three fail the outcome is an empty list and not a
    // refusal, which the sweep accepts for bad input but not for the healthy one.
    Numbers numbers;
    for (const int order : {2, 3, 5})
        if (fit.Solve(order)) AppendFunction(numbers, fit.Function(), input);
    return numbers;
}

Outcome Interpolate(const Input& input) {
    PlateFit fit;
    fit.Load(PinArray(input));
    return Solve(fit, input);
}

// Solves first for sound pins, then replaces only their values and solves again. The positions
// stay good, so the bad numbers enter through the values alone.
Outcome InterpolateAgain(const Input& input) {
    const auto pins = support::PinArray(support::WavePins(support::JitteredUVGrid(input.Count(), 1, input.size)));
    PlateFit fit;
    fit.Load(pins);
    fit.Solve(2);
    // The array is already loaded, and the second solve is meant to see these changes through it.
    for (int i = 0; i < input.Count(); ++i) pins->SetValue(i, input.points[i].AsVector());
    fit->SolveTIAgain();
    if (!fit->IsDone()) return kRefused;
    Numbers numbers;
    AppendFunction(numbers, fit.Function(), input);
    return numbers;
}

void MisuseSolver(const Input& input) {
    RemoveKIVMathPlateSolver(nullptr);
    PlateFit fit;
    fit.Load(KIVRef<KIVIMathPlatePPCArray>());
    fit.Load(KIVRef<KIVIMathPlateLXYZCArray>());
    fit.Load(KIVRef<KIVIMathPlateLScalarCArray>());
    // Nothing has been solved yet, so there is nothing to repeat; the calls below expect a plain
    // failure and a function that evaluates to the default vector.
    fit->SolveTIAgain();
    EXPECT_FALSE(fit.Solve(2));
    EXPECT_EQ(fit.Function().Eval({}), KIVMathVector());

    fit.Load(PinArray(input));
    // A linear constraint created without its data makes Solve throw instead of returning false,
    // and repeating the solve afterwards must not report success.
    fit.Load(Own(CreateLXYZCArray(1)));
    EXPECT_THROW(fit.Solve(2), KIVError);
    fit->SolveTIAgain();
    EXPECT_FALSE(fit->IsDone());
}

void MisuseSolvedSolver(const Input& input) {
    const auto pins = PinArray(input);
    PlateFit fit;
    fit.Load(pins);
    ASSERT_TRUE(fit.Solve(2));
    // The index is one past the last pin.
    EXPECT_THROW(pins->SetValue(input.Count(), {}), KIVMathInputError);
    fit.Function().Reset();
    // Pin 0 of the healthy input sits at x = y = 0 with the value (0, 0, 0). After its value
    // becomes (0, 0, 1), the repeated solve has to rebuild the function that was just reset and
    // give z = 1 there.
    pins->SetValue(0, {0, 0, 1});
    fit->SolveTIAgain();
    EXPECT_NEAR(fit.Function().Eval({}).z, 1, 1e-9);
}

// A linear function with a value that is easy to check by hand: at (3, 1) it gives 3 - 2 = 1.
class Ramp : public KIVMathFunctionXY {
public:
    double Eval(double x, double y) const override { return x - 2 * y; }
};

// The builders only write constraints down: it is the solver that reports on them.
Outcome MeetLinearConstraints(const Input& input) {
    const int n = input.Count();
    // Twice as many positions as points: the first n go to one scalar array and the other n to the
    // array with a plane, so the two do not share entries.
    const PlatePoints uvs = support::JitteredUVGrid(2 * n, 1, input.size);
    PlatePoints own;
    // Moves these positions by twice the size in y, away from the patch where the other
    // constraints lie. For the healthy patch of size 1, y = 0 becomes 2.
    for (const KIVMathPoint& point : input.points) own.emplace_back(point.x, point.y + 2 * input.size);
    const auto sampled = Own(CreateSampledCurveConstraint(PinArray(input).Get(), n / 2));
    const auto onLine = Own(CreateLScalarCArray(uvs.data(), n, input.points.data(), {}, 0, 0));
    // Declared before the fit, so it outlives the constraints that are built from its address and
    // loaded there.
    const Ramp ramp;

    PlateFit fit;
    fit.Load(Own(CreateLXYZCArray(n, own.data())));
    fit.Load(Own(TranslateConstraint(&ramp, &ramp, &ramp, {}, sampled.Get())));
    fit.Load(Own(TranslateConstraint(&ramp, &ramp, &ramp, {}, onLine.Get())));
    fit.Load(Own(CreateLScalarCArrayWithPlane(uvs.data() + n, n, input.points.data(), {}, 0, 0)));
    return Solve(fit, input);
}

void MisuseBuilders(const Input& input) {
    // The builders differ in how they refuse: null positions give a null array, and null functions
    // give an exception. Null data for three constraints still gives an array, which only the
    // solver turns down.
    EXPECT_EQ(CreateLScalarCArray(nullptr, input.Count(), input.points.data(), {}, 0, 0), nullptr);
    EXPECT_THROW(TranslateConstraint(nullptr, nullptr, nullptr, {}, PinArray(input).Get()), KIVError);
    PlateFit blank;
    blank.Load(Own(CreateLXYZCArray(3, nullptr)));
    EXPECT_FALSE(blank.Solve(2));
    EXPECT_THROW(KIVListPtrDoubleArray()[1], KIVError);
}

Outcome EvaluateStored(const Input& input) {
    // The function comes straight from the pins here, without a PlateFit, and may be null.
    const auto exact = support::PlateData(3, Pins(input)).Function();
    if (!exact) return kRefused;
    Numbers numbers;
    AppendFunction(numbers, *exact, input);
    // The approximation is sampled in the same way as the exact function. The temporary reference
    // holds it until AppendFunction returns.
    AppendFunction(numbers, *KIVRef(exact->CreateQuickFunction(1e-3)), input);
    return numbers;
}

void MisuseFunction(const Input&) {
    const KIVRef<KIVMathPlateFunction> function = CreateKIVMathPlateFunction();
    const KIVMathTransformation identity;
    function->ApplyTransformation(&identity);
    // The rejected data must leave the function empty, so that the quick function made from it
    // still evaluates to the default vector.
    EXPECT_FALSE(function->SetData(10, 20, nullptr, nullptr));
    EXPECT_EQ(KIVRef(function->CreateQuickFunction(1e-3))->EvalDerivative({}, 1, 0), KIVMathVector());
}

/// Derivatives made of the chords from one point, so that each bad point takes each role in turn.
struct Contact {
    // Keeps a reference to the points, so the input must outlive the contact. The index must be
    // that of an existing point, which also rules out an empty input.
    Contact(const Input& input, int index) : _points(input.points), _index(index) {}

private:
    // Steps wrap around the end of the list: with 64 points, step 8 from index 60 reaches index 4.
    // With a single point each chord is zero.
    KIVMathVector Chord(int step) const { return _points[(_index + step) % _points.size()] - _points[_index]; }

    // These two must stay declared above the public members, whose initialisers read them directly
    // or through Chord; members are initialised in the order of declaration.
    const std::vector<KIVMathPoint>& _points;
    int _index;

public:
    const KIVMathPoint2D uv{_points[_index].x, _points[_index].y};
    // The healthy grid has 8 vertices in a row, so away from its edges step 1 leads along the row
    // and step 8 to the next row, and the two chords are not parallel. The members together use
    // each step from 1 to 19 once.
    const KIVMathPlateD1 d1S{Chord(1), Chord(8)}, d1T{Chord(9), Chord(16)};
    const KIVMathPlateD2 d2S{Chord(2), Chord(3), Chord(4)}, d2T{Chord(5), Chord(6), Chord(7)};
    const KIVMathPlateD3 d3S{Chord(10), Chord(11), Chord(12), Chord(13)},
        d3T{Chord(14), Chord(15), Chord(17), Chord(18)};
    const KIVMathVector transverse = Chord(19);
};

// Adds five numbers for each pin: the three coordinates of its value, then its position.
void AppendArray(Numbers& numbers, const KIVIMathPlatePPCArray& array) {
    int count = 0;
    array.GetNumberOfPPC(count);
    for (int i = 0; i < count; ++i) {
        KIVMathPlatePinpointConstraint* pin = nullptr;
        array.GetPPC(i, pin);
        Append(numbers, Coordinates(pin->Value()));
        Append(numbers, std::array{pin->Pnt2d().x, pin->Pnt2d().y});
    }
}

// A template because the XYZ and the scalar arrays are read through the same method names. It
// records only the pins within each constraint, not the coefficients.
template <class LinearArray>
void AppendLinear(Numbers& numbers, const LinearArray& array) {
    int count = 0;
    array.GetNumberOfConstraints(count);
    for (int i = 0; i < count; ++i) {
        KIVIMathPlatePPCArray* pins = nullptr;
        array.GetPPCArray(i, pins);
        AppendArray(numbers, *pins);
    }
}

void ConvertToPinpoints(const Contact& c, Numbers& numbers) {
    std::array<double, 5> tolerances{};
    // Takes ownership of the array and accepts null, which adds nothing. It sees the tolerances by
    // reference, and its argument is evaluated first, so it stores what the builder has just
    // written.
    const auto keep = [&](KIVIMathPlatePPCArray* array) {
        if (!array) return;
        AppendArray(numbers, *Own(array));
        Append(numbers, tolerances);
    };
    keep(CreatePPCArray(c.uv, c.d1S, c.d1T, nullptr, kAngle, tolerances.data(), false));
    keep(CreatePPCArray(c.uv, c.d1S, c.d1T, c.d2S, c.d2T, nullptr, kAngle, 0.1, tolerances.data(), true));
}

void ConvertToTransverse(const Contact& c, Numbers& numbers) {
    for (int mode = 0; mode <= 2; ++mode) {
        KIVIMathPlatePPCArray* pins = nullptr;
        KIVIMathPlateLXYZCArray* linear = nullptr;
        std::array<double, 3> tolerances{};
        if (CreateTransverseConstraints(pins, linear, c.uv, c.d1S, c.d1T, c.d2S, c.d2T, c.transverse, kAngle, 0.1,
                                        tolerances.data(), kAngle / 100, mode, nullptr) != 0)
            continue;
        // The row is read before linear is handed to Own below, which gives it up at the end of
        // that statement.
        KIVMathMxNFullMatrix* row = nullptr;
        linear->GetMatrix(0, row);
        Append(numbers, {row->GetCoefficients(), 3});
        Append(numbers, tolerances);
        AppendArray(numbers, *Own(pins));
        AppendLinear(numbers, *Own(linear));
    }
}

void ConvertToFreeForm(const Contact& c, Numbers& numbers) {
    std::array<double, 2> tolerances{};
    KIVIMathPlatePPCArray* pins = nullptr;
    KIVIMathPlateLScalarCArray* scalars = CreateFreeGToCCArray(c.uv, c.d1S, c.d1T, kAngle, tolerances.data());
    if (scalars) Append(numbers, tolerances);
    // Both pointers are captured by reference, so one lambda serves all three builders. The first
    // builder yields scalars alone, and pins is then still null.
    const auto keep = [&] {
        if (pins) AppendArray(numbers, *Own(pins));
        if (scalars) AppendLinear(numbers, *Own(scalars));
    };
    keep();
    CreateFreeGToCCArray(pins, scalars, c.uv, c.d1S, c.d1T, c.d2S, c.d2T, 1);
    keep();
    CreateFreeGToCCArray(pins, scalars, c.uv, c.d1S, c.d1T, c.d2S, c.d2T, c.d3S, c.d3T, 1);
    keep();
}

void ConvertTolerance(const Contact& c, Numbers& numbers) {
    std::array<double, 2> tolerances{};
    // Zero means success here; with any other code the tolerances are left out.
    if (KIVMathPlateUtilities::ComputeTolC1(c.d1S.DU(), c.d1S.DV(), c.d1T.DU(), c.d1T.DV(), tolerances.data(), kAngle,
                                            0) == 0)
        Append(numbers, tolerances);
}

void AppendCurve(Numbers& numbers, const KIVIMathPlateCurvPPCArray& array) {
    KIVMathPlateCurvPinpointConstraint* pin = nullptr;
    array.GetPPC(0, pin);
    KIVMathVector value;
    pin->GetValue(value);
    Append(numbers, Coordinates(value));
    numbers.push_back(pin->GetTolerance());
}

void ConvertOnACurve(const Contact& c, Numbers& numbers) {
    // Named vectors, because the builders below take pointers into them throughout the loop.
    const Numbers tangent = Coordinates(c.d1S.DU()), direction = Coordinates(c.d1T.DU());
    for (const bool parallel : {false, true}) {
        // Each value of parallel is tried with one and three dimensions, then with the scalar
        // array, and a combination that the builder answers with null is skipped.
        for (const int dimension : {1, 3})
            if (const auto pins =
                    Own(CreateCurvePPCArray(dimension, 0, tangent.data(), direction.data(), parallel, kAngle)))
                AppendCurve(numbers, *pins);
        if (const auto scalars =
                Own(CreateCurveLScalarCArray(3, 0, tangent.data(), direction.data(), parallel, kAngle))) {
            KIVIMathPlateCurvPPCArray* pins = nullptr;
            KIVMathGridOfPoints* rows = nullptr;
            scalars->GetPPCs(0, pins);
            scalars->GetCoeffs(0, rows);
            AppendCurve(numbers, *pins);
            Append(numbers, Coordinates(rows->GetPoint(0, 0)));
        }
    }
}

// Calls the converters from left to right for each point, each with a fresh Contact made from the
// braces. An empty input gives an empty list, not a refusal.
template <auto... Convert>
Outcome AtEachPoint(const Input& input) {
    Numbers numbers;
    for (int i = 0; i < input.Count(); ++i) (Convert({input, i}, numbers), ...);
    return numbers;
}

void OmitTolerances(const Input& input) {
    const Contact c(input, 0);
    // The builders must still make their arrays without a place for the tolerances, but
    // ComputeTolC1 has nothing else to deliver and returns an error code.
    EXPECT_TRUE(Own(CreatePPCArray(c.uv, c.d1S, c.d1T, nullptr, kAngle, nullptr, true)));
    EXPECT_TRUE(Own(CreateFreeGToCCArray(c.uv, c.d1S, c.d1T, kAngle, nullptr)));
    EXPECT_EQ(KIVMathPlateUtilities::ComputeTolC1({}, {}, {}, {}, nullptr, kAngle, 0), 666);
}

void MisuseCurveArrays(const Input& input) {
    const Numbers values = Coordinates(input.points[1]);
    EXPECT_EQ(CreateCurvePPCArray(3, 0, nullptr, nullptr, true, kAngle), nullptr);
    EXPECT_THROW(CreateCurvePPCArray(3, 0, nullptr, 0.1), KIVError);
    const auto pins = Own(CreateCurvePPCArray(3, 0, values.data(), 0.1));
    EXPECT_EQ(pins->SetValue(0, nullptr), 1);
    Numbers kept;
    AppendCurve(kept, *pins);
    // The rejected null value must leave the first one in place, along with its tolerance.
    EXPECT_EQ(kept, (Numbers{values[0], values[1], values[2], 0.1}));
}

const Rows kRows{{"PlateSolver", Interpolate, MisuseSolver},
                 {"PlateSolverAgain", InterpolateAgain, MisuseSolvedSolver},
                 {"PlateLinearConstraints", MeetLinearConstraints, MisuseBuilders},
                 {"PlateFunction", EvaluateStored, MisuseFunction},
                 {"PlateContinuity",
                  AtEachPoint<ConvertToPinpoints, ConvertToTransverse, ConvertToFreeForm, ConvertTolerance>,
                  OmitTolerances},
                 {"PlateCurveContinuity", AtEachPoint<ConvertOnACurve>, MisuseCurveArrays}};

} // namespace
} // namespace sweep
