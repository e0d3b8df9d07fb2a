#pragma once

#include "KIVMathSetOfPointsND.h"
#include "KIVRpxAppDef_MultiLine.h"

#include <array>
#include <map>
#include <span>

/// The tangents or the curvatures of a smoother's points: in the caller's arrays where there are any, else those that
/// were set one by one. Sets and points are numbered from 1.
class KIVLissVectors {
public:
    void Borrow(double** arrays) { _arrays = arrays; }
    /// A null vector changes nothing.
    void Set(int set, int point, const double* vector);
    /// Null when there is none.
    const double* Find(int set, int point) const;

private:
    double* Borrowed(int set, int point) const;

    double** _arrays = nullptr;
    std::map<std::pair<int, int>, std::array<double, 3>> _own;
};

/// The caller's data of a smoother, borrowed. Sets and points are numbered from 1.
struct KIVLissSamples {
    // The orders of a point.
    static constexpr int kFree = -1;
    static constexpr int kOnCurve = 0;
    static constexpr int kWithTangent = 1;
    static constexpr int kWithCurvature = 2;

    int NbSets() const { return nb3dSets + nb2dSets; }
    int Count() const { return last - first + 1; }

    /// Whether every set has its dimension, its orders and the points of the range. The others below need this.
    bool AreSetsValid() const;
    bool HasParameters() const { return parameters && AreSetsValid(); }
    /// Whether points and parameters are finite, and the last parameter exceeds the first.
    bool CanBeFitted() const;

    /// Those of the range.
    std::span<const double> Parameters() const { return {parameters + first - 1, parameters + last}; }
    int& Order(int set, int point) const { return orders[set - 1][point - 1]; }
    /// A 2-D point lies at z = 0.
    KIVMathPoint Point(int set, int point) const;

    /// The samples of the range, numbered from 1.
    KIVRpxAppDef_MultiLine MakeLine() const;

    int nb3dSets = 0;
    int nb2dSets = 0;
    KIVMathSetOfPointsND** sets = nullptr;
    int first = 1;
    int last = 0;
    int** orders = nullptr;
    double* parameters = nullptr;
    KIVLissVectors tangents = {};
    KIVLissVectors curvatures = {};
};

namespace kiv {

/// Maps [start, end] onto [0, 1].
inline void Normalize(std::span<double> parameters, double start, double end) {
    for (double& u : parameters) u = (u - start) / (end - start);
}

} // namespace kiv
