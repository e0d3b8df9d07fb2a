#pragma once

#include "DeBoor.h"
#include "Errors.h"
#include "KIVMathApproxCritDiscretise.h"
#include "KIVMathApproxX.h"
#include "KIVMathApproxXY.h"

#include <array>
#include <climits>
#include <functional>
#include <memory>

// Functions with exact derivatives for the approximators, and the means to read and judge the results.
namespace support {

/// A derivative, up to the second, of cos(k t) and of sin(k t).
inline double Cos(double k, double t, int order) {
    return order == 0 ? std::cos(k * t) : order == 1 ? -k * std::sin(k * t) : -k * k * std::cos(k * t);
}
inline double Sin(double k, double t, int order) {
    return order == 0 ? std::sin(k * t) : order == 1 ? k * std::cos(k * t) : -k * k * std::sin(k * t);
}

/// A derivative of t^power.
inline double Power(int power, double t, int order) {
    double value = 1;
    for (int k = 0; k < order; ++k) value *= power - k;
    for (int k = order; k < power; ++k) value *= t;
    return value;
}

/// A derivative, up to the second, of exp(-sharpness t^2).
inline double Gaussian(double sharpness, double t, int order) {
    const double slope = -2 * sharpness * t;
    return std::exp(-sharpness * t * t) * (order == 0 ? 1 : order == 1 ? slope : slope * slope - 2 * sharpness);
}

/// A function of one parameter with the given numbers of plane and space curves.
struct CurveFunction : KIVMathApproxFunctionX {
    /// Writes a derivative of every coordinate.
    using Formula = std::function<void(double t, int order, double* values)>;

    CurveFunction(int nb2d, int nb3d, Formula of) : counts{0, nb2d, nb3d}, formula(std::move(of)) {}

    int Evaluate(const double*, int* nbParams, double* params, int* derivOrder, double* results) override {
        for (int i = 0; i < *nbParams; ++i) formula(params[i], *derivOrder, results + i * Size());
        return failure;
    }
    int NbSubSpaces(int dimension) override { return counts[dimension - 1]; }
    int Size() const { return 2 * counts[1] + 3 * counts[2]; }

    std::array<int, 3> counts;
    Formula formula;
    int failure = 0;
};

inline CurveFunction Helix() {
    return {0, 1, [](double t, int order, double* values) {
                values[0] = Cos(1, t, order);
                values[1] = Sin(1, t, order);
                values[2] = Power(1, t, order) / 10;
            }};
}

/// Into arrays of the documented sizes. No knots when there is no result.
inline SplineCurve ReadCurve(KIVMathApproxX& approx, int dimension, int index, int maxSegments) {
    SplineCurve curve{{0, std::vector<double>(maxSegments + 1), std::vector<int>(maxSegments + 1)},
                      dimension,
                      std::vector<double>((14 * maxSegments + 1) * dimension)};
    int nbKnots = 0, nbPoles = 0;
    approx.GetResult(dimension, index, curve.degree, nbKnots, nbPoles, curve.knots.data(), curve.mults.data(),
                     curve.poles.data());
    curve.knots.resize(nbKnots);
    curve.mults.resize(nbKnots);
    curve.poles.resize(nbPoles * dimension);
    return curve;
}

/// The largest distance, at evenly spaced parameters, to the subspace that starts at the given coordinate.
inline double MaxDistance(const SplineCurve& curve, const CurveFunction& function, int firstCoordinate = 0,
                          int nbSteps = 1000) {
    double worst = 0;
    std::vector<double> exact(function.Size());
    for (int i = 0; i <= nbSteps; ++i) {
        const double t = std::lerp(curve.knots.front(), curve.knots.back(), double(i) / nbSteps);
        function.formula(t, 0, exact.data());
        const double* point = &exact[firstCoordinate];
        worst =
            Worst(worst, (curve.At(t) - KIVMathVector(point[0], point[1], curve.dimension == 3 ? point[2] : 0)).Norm());
    }
    return worst;
}

/// A function from a rectangle to space.
struct SurfaceFunction : KIVMathApproxFunctionXY {
    /// Derived i times in u and j times in v.
    using Formula = std::function<KIVMathVector(double u, double v, int i, int j)>;

    SurfaceFunction(KIVMathInterval uRange, KIVMathInterval vRange, Formula of)
        : u(uRange), v(vRange), formula(std::move(of)) {}

    int Evaluate(const double*, const double*, int* isoCode, double* isoValue, int* count, double* parameters,
                 int* orderU, int* orderV, double* results) override {
        for (int k = 0; k < *count; ++k) {
            const KIVMathVector value = *isoCode == kConstantU ? formula(*isoValue, parameters[k], *orderU, *orderV)
                                                               : formula(parameters[k], *isoValue, *orderU, *orderV);
            for (int axis = 0; axis < 3; ++axis) *results++ = value[axis];
        }
        return ++nbCalls >= firstFailingCall;
    }
    int NbSubSpaces(int dimension) override { return counts[dimension - 1]; }

    KIVMathInterval u;
    KIVMathInterval v;
    Formula formula;
    std::array<int, 3> counts = {0, 0, 1};
    int nbCalls = 0;
    int firstFailingCall = INT_MAX; // from 1
};

/// The graph (u, v, height); the height is called like a formula.
template <class Height>
SurfaceFunction Graph(KIVMathInterval uRange, KIVMathInterval vRange, Height height) {
    return {uRange, vRange, [height](double u, double v, int i, int j) {
                return KIVMathVector(Power(1, u, i) * (j == 0), Power(1, v, j) * (i == 0), height(u, v, i, j));
            }};
}

inline SurfaceFunction Torus() {
    return {{0, 2 * KIVPI}, {0, 2 * KIVPI}, [](double u, double v, int i, int j) {
                const double radius = 3 * (j == 0) + Cos(1, v, j);
                return KIVMathVector(radius * Cos(1, u, i), radius * Sin(1, u, i), Sin(1, v, j) * (i == 0));
            }};
}

/// A Gaussian of height 1 over the unit square.
inline SurfaceFunction Bump(double sharpness, double uTop = 0.75, double vTop = 0.75) {
    return Graph({0, 1}, {0, 1}, [=](double u, double v, int i, int j) {
        return Gaussian(sharpness, u - uTop, i) * Gaussian(sharpness, v - vTop, j);
    });
}

/// sin(ku u) cos(kv v) over the unit square.
inline SurfaceFunction Waves(double ku, double kv) {
    return Graph({0, 1}, {0, 1}, [=](double u, double v, int i, int j) { return Sin(ku, u, i) * Cos(kv, v, j); });
}

/// An approximator of degrees up to 14, with the other settings at their defaults.
inline std::unique_ptr<KIVMathApproxXY> Approximator(SurfaceFunction& function, double tolerance, int maxPatches,
                                                     KIVSoftwareConfiguration* config = nullptr) {
    std::unique_ptr<KIVMathApproxXY> approx(CreateKIVMathApproxXY(config, function.u, function.v, &function));
    approx->SetTolerance(3, 1, tolerance);
    approx->SetDegrees(14, 14, maxPatches, 1, 2, 1);
    return approx;
}

/// Into arrays of the documented sizes. No knots when there is no result.
inline SplineSurface ReadSurface(KIVMathApproxXY& approx, int maxPatches) {
    const SplineKnots room{0, std::vector<double>(maxPatches + 1), std::vector<int>(maxPatches + 1)};
    SplineSurface surface{room, room, std::vector<double>(3 * 15 * 15 * maxPatches)};
    SplineKnots &u = surface.u, &v = surface.v;
    int nbKnotsU = 0, nbKnotsV = 0, nbPolesU = 0, nbPolesV = 0;
    approx.GetResult(3, 1, u.degree, v.degree, nbKnotsU, nbKnotsV, nbPolesU, nbPolesV, u.knots.data(), v.knots.data(),
                     u.mults.data(), v.mults.data(), surface.poles.data());
    u.knots.resize(nbKnotsU);
    u.mults.resize(nbKnotsU);
    v.knots.resize(nbKnotsV);
    v.mults.resize(nbKnotsV);
    surface.poles.resize(3 * nbPolesU * nbPolesV);
    return surface;
}

inline int NbSpans(const SplineKnots& direction) {
    return static_cast<int>(direction.knots.size()) - 1;
}
inline int NbPatches(const SplineSurface& surface) {
    return NbSpans(surface.u) * NbSpans(surface.v);
}

/// side x side evenly spaced parameters, row by row.
inline std::vector<KIVMathPoint2D> ParameterGrid(const SurfaceFunction& function, int side) {
    std::vector<KIVMathPoint2D> grid;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            grid.emplace_back(std::lerp(function.u.low, function.u.high, i / (side - 1.0)),
                              std::lerp(function.v.low, function.v.high, j / (side - 1.0)));
    return grid;
}

/// The largest distance on that grid.
inline double MaxDistance(const SplineSurface& surface, const SurfaceFunction& function, int side = 101) {
    const int rowSize = 3 * surface.v.NbPoles();
    const std::vector<KIVMathPoint2D> grid = ParameterGrid(function, side);
    double worst = 0;
    SplineCurve iso{surface.v, 3, {}};
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const KIVMathPoint2D uv = grid[k];
        if (k % side == 0) iso.poles = SplineCurve{surface.u, rowSize, surface.poles}.Eval(uv.x);
        worst = Worst(worst, (iso.At(uv.y) - function.formula(uv.x, uv.y, 0, 0)).Norm());
    }
    return worst;
}

/// A criterion with the function's own points on that grid.
inline std::unique_ptr<KIVMathApproxCritDiscretise> GridCriterion(const SurfaceFunction& function, int side,
                                                                  double tolerance, int checkMode, int cutMode) {
    std::unique_ptr<KIVMathApproxCritDiscretise> criterion(
        CreateCritDiscretise(KIVGetDefaultTolerance(), nullptr, nullptr));
    for (const KIVMathPoint2D& uv : ParameterGrid(function, side))
        criterion->AddPoint(uv, KIVMathPoint(function.formula(uv.x, uv.y, 0, 0)), 0, tolerance);
    criterion->SetCheckMode(checkMode);
    criterion->SetCutMode(cutMode);
    return criterion;
}

} // namespace support
