#pragma once

#include "Errors.h"
#include "KIVMathPlateSolver.h"
#include "KIVRef.h"
#include "Random.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace support {

using PlatePoints = std::vector<KIVMathPoint2D>;
using PlatePins = std::vector<KIVMathPlatePinpointConstraint>;

/// Takes over the reference that a factory of constraint arrays hands out.
template <class Array>
KIVRef<Array> Own(Array* array) {
    return KIVRef<Array>::Adopt(array);
}

/// `count` points in the square [0, width]^2, each near the middle of its own cell of a square grid.
inline PlatePoints JitteredUVGrid(int count, std::uint64_t seed = 1, double width = 1) {
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    Random random(seed);
    PlatePoints points;
    for (int i = 0; i < count; ++i) {
        const int column = i % side, row = i / side;
        const double u = column + random.Uniform(0.2, 0.8), v = row + random.Uniform(0.2, 0.8);
        points.emplace_back(u * width / side, v * width / side);
    }
    return points;
}

/// A derivative of (sin 3u cos 2v, -sin(3u + 1) cos 2v, sin 3u cos(2v + 1)).
inline KIVMathVector PlateWave(const KIVMathPoint2D& uv, int idu = 0, int idv = 0) {
    const double u = 3 * uv.x + idu * KIVPI / 2, v = 2 * uv.y + idv * KIVPI / 2;
    return std::pow(3, idu) * std::pow(2, idv) *
           KIVMathVector(std::sin(u) * std::cos(v), -std::sin(u + 1) * std::cos(v), std::sin(u) * std::cos(v + 1));
}

/// The wave, stretched to the given width, with its derivatives up to a total order.
inline PlatePins WavePins(const PlatePoints& points, int maxOrder = 0, double width = 1) {
    PlatePins pins;
    for (const KIVMathPoint2D& uv : points)
        for (int i = 0; i <= maxOrder; ++i)
            for (int j = 0; i + j <= maxOrder; ++j)
                pins.emplace_back(uv, PlateWave({uv.x / width, uv.y / width}, i, j) / std::pow(width, i + j), i, j);
    return pins;
}

inline KIVRef<KIVIMathPlatePPCArray> PinArray(const PlatePins& pins) {
    const auto array = Own(CreatePPCArray(static_cast<int>(pins.size())));
    for (int i = 0; i < std::ssize(pins); ++i) array->SetPPC(i, pins[i]);
    return array;
}

/// The largest miss among the constraints, in units of width^-order.
inline double WorstMiss(const KIVMathPlateFunction& function, const PlatePins& pins, double width = 1) {
    double worst = 0;
    for (const auto& pin : pins) {
        const KIVMathVector miss = function.EvalDerivative(pin.Pnt2d(), pin.Idu(), pin.Idv()) - pin.Value();
        worst = Worst(worst, miss.Norm() * std::pow(width, pin.Idu() + pin.Idv()));
    }
    return worst;
}

/// The largest distance between one derivative of two functions.
inline double WorstGap(const KIVMathPlateFunction& a, const KIVMathPlateFunction& b, const PlatePoints& points,
                       int idu = 0, int idv = 0) {
    double worst = 0;
    for (const KIVMathPoint2D& uv : points)
        worst = Worst(worst, (a.EvalDerivative(uv, idu, idv) - b.EvalDerivative(uv, idu, idv)).Norm());
    return worst;
}

/// A solver that keeps its arrays alive.
class PlateFit {
public:
    PlateFit() = default;
    explicit PlateFit(const PlatePins& pins) { Load(PinArray(pins)); }

    template <class Array>
    void Load(const KIVRef<Array>& array) {
        _arrays.emplace_back(array.Get());
        _solver->Load(array.Get());
    }
    bool Solve(int order, double ratio = 1) {
        _solver->SolveTI(order, ratio);
        return _solver->IsDone();
    }

    KIVMathPlateSolver* operator->() const { return _solver.get(); }
    KIVMathPlateFunction& Function() const { return *_solver->GetFunction(); }

private:
    std::vector<KIVRef<KIVBaseUnknown>> _arrays;
    std::unique_ptr<KIVMathPlateSolver, decltype(&RemoveKIVMathPlateSolver)> _solver{CreateKIVMathPlateSolver(),
                                                                                     RemoveKIVMathPlateSolver};
};

/// The stored form of a plate function.
struct PlateData {
    std::vector<int> ints;
    std::vector<double> doubles;

    explicit PlateData(const KIVMathPlateFunction& function) {
        int nInts = 0, nDoubles = 0, *newInts = nullptr;
        double* newDoubles = nullptr;
        function.GetData(nInts, nDoubles, newInts, newDoubles);
        ints.assign(newInts, newInts + nInts);
        doubles.assign(newDoubles, newDoubles + nDoubles);
        delete[] newInts;
        delete[] newDoubles;
    }

    /// An unscaled function with no polynomial, whose centres have the pins' points, orders and, as coefficients,
    /// values; its highest constraint order is theirs.
    PlateData(int order, const PlatePins& centres) : doubles(20, 1.0) {
        const int n = static_cast<int>(centres.size()), nbMonomials = order * (order + 1) / 2;
        int highest = 0;
        for (const auto& c : centres) highest = std::max(highest, c.Idu() + c.Idv());
        ints = {1, order, n, n + nbMonomials, 1, highest, 1, 1, 1, 1};
        for (const auto& c : centres) ints.push_back(c.Idu());
        for (const auto& c : centres) ints.push_back(c.Idv());
        for (const auto& c : centres) doubles.insert(doubles.end(), {c.Value().x, c.Value().y, c.Value().z});
        doubles.resize(doubles.size() + 3 * nbMonomials);
        for (const auto& c : centres) doubles.insert(doubles.end(), {c.Pnt2d().x, c.Pnt2d().y});
    }

    bool WriteTo(KIVMathPlateFunction& function) const {
        return function.SetData(static_cast<int>(ints.size()), static_cast<int>(doubles.size()), ints.data(),
                                doubles.data());
    }
    /// Null when the data are refused.
    KIVRef<KIVMathPlateFunction> Function() const {
        const KIVRef<KIVMathPlateFunction> function = CreateKIVMathPlateFunction();
        return WriteTo(*function) ? function : nullptr;
    }

    bool operator==(const PlateData&) const = default;
};

/// A function of centres in the unit square, of random orders up to `maxOrder` each way, whose random coefficients
/// have lengths that add up to 1.
inline KIVRef<KIVMathPlateFunction> RandomPlate(int order, int count, int maxOrder = 0) {
    Random random(7);
    PlatePins centres;
    for (const KIVMathPoint2D& uv : JitteredUVGrid(count))
        centres.push_back(
            {uv, random.Vector().Normalized() / count, random.Index(maxOrder + 1), random.Index(maxOrder + 1)});
    return PlateData(order, centres).Function();
}

} // namespace support
