#pragma once

#include "DeBoor.h"
#include "Errors.h"
#include "KIVLissByOneBezier.h"

#include <functional>
#include <memory>

namespace support {

using SpaceCurve = std::function<KIVMathVector(double)>;

/// (cos, sin, t) with the given number of turns on [0, 1], or a derivative of it.
inline SpaceCurve Helix(double turns, int order = 0) {
    return [=](double t) {
        const double speed = 2 * KIVPI * turns, angle = speed * t + order * KIVPI / 2, size = std::pow(speed, order);
        return KIVMathVector(size * std::cos(angle), size * std::sin(angle), order == 0 ? t : order == 1);
    };
}

/// A smoother, not yet run, with the arrays that it borrows: curves sampled evenly on [0, 1], passed through at both
/// ends. Its tolerance bounds the largest error.
class Smoothing {
public:
    /// The last nb2d curves lose their z.
    Smoothing(const std::vector<SpaceCurve>& curves, int count, int degree, double tolerance, int nb2d = 0) {
        const int nb3d = static_cast<int>(curves.size()) - nb2d;
        for (int i = 0; i < count; ++i) parameters.push_back(i / (count - 1.0));
        for (const SpaceCurve& curve : curves) {
            const int dimension = std::ssize(sets) < nb3d ? 3 : 2;
            std::vector<double> coordinates;
            for (const double t : parameters)
                for (int axis = 0; axis < dimension; ++axis) coordinates.push_back(curve(t)[axis]);
            sets.emplace_back(dimension, coordinates);
            orders.emplace_back(count, -1);
            if (count > 0) orders.back().front() = orders.back().back() = 0;
        }
        for (auto& set : sets) _setPointers.push_back(&set);
        for (auto& list : orders) _orderPointers.push_back(list.data());
        _smoother = KIVCreateLissByOneBezier(KIVGetDefaultTolerance(), nb3d, nb2d, _setPointers.data(), 1, count,
                                             _orderPointers.data(), parameters.data(), degree, tolerance, 0, kRunLater);
        _smoother->SetTolerance3d(tolerance, 1);
    }
    Smoothing(const Smoothing&) = delete;
    Smoothing& operator=(const Smoothing&) = delete;
    ~Smoothing() { Remove(_smoother); }

    KIVLissByOneBezier* operator->() const { return _smoother; }

    /// Maps the given parameters from [0, 1] onto another interval.
    void MoveParameters(double start, double end) {
        for (double& u : parameters) u = std::lerp(start, end, u);
    }

    SplineCurve Result(int set = 1) const {
        SplineCurve curve;
        int nbPoles = -1, nbKnots = -1, *mults = nullptr;
        double *poles = nullptr, *knots = nullptr;
        _smoother->GetResult(set, curve.dimension, curve.degree, nbPoles, poles, nbKnots, knots, mults);
        const std::unique_ptr<double[]> ownPoles(poles), ownKnots(knots);
        const std::unique_ptr<int[]> ownMults(mults);
        curve.poles.assign(poles, poles + nbPoles * curve.dimension);
        curve.knots.assign(knots, knots + nbKnots);
        curve.mults.assign(mults, mults + nbKnots);
        return curve;
    }

    std::vector<double> FittedParameters() const {
        std::vector<double> fitted(parameters.size());
        double* buffer = fitted.data();
        _smoother->GetParameters(buffer);
        return fitted;
    }

    /// From each point of a set to the result at its fitted parameter, or at its end when that lies beyond it.
    std::vector<double> Distances(int set = 1) const {
        const SplineCurve curve = Result(set);
        const double start = curve.knots.front(), end = curve.knots.back();
        std::vector<double> distances;
        for (const double u : FittedParameters()) {
            const double* p = sets[set - 1].GetPoint(static_cast<int>(distances.size()));
            const KIVMathVector point(p[0], p[1], curve.dimension == 3 ? p[2] : 0);
            const double onKnots = curve.knots.size() == 2 ? std::lerp(start, end, u) : u;
            distances.push_back((curve.At(std::clamp(onKnots, start, end)) - point).Norm());
        }
        return distances;
    }

    double MaxDistance(int set = 1) const {
        double worst = 0;
        for (const double distance : Distances(set)) worst = Worst(worst, distance);
        return worst;
    }

    std::vector<double> parameters;
    std::vector<KIVMathSetOfPointsND> sets;
    std::vector<std::vector<int>> orders;

private:
    std::vector<KIVMathSetOfPointsND*> _setPointers;
    std::vector<int*> _orderPointers;
    KIVLissByOneBezier* _smoother = nullptr;
};

} // namespace support
