/*
 * Drives KIVInterp3D from a small table of points instead of real data. ScriptedField fills the
 * base's protected arrays with samples of (xy, yz, zx), and its error for a sample is read from a
 * list the test writes. FittedField replaces that list with real misses: ComputeSampleValues
 * builds a matrix of normalised weights, and EvalError applies it to the computed values of the
 * subset.
 */
#pragma once

#include "KIVInterp3D.h"

#include <cmath>
#include <functional>
#include <numeric>

namespace support {

/// A client of KIVInterp3D in the unit frame whose errors the test dictates.
struct ScriptedField : KIVInterp3D {
    explicit ScriptedField(const std::vector<KIVMathPoint>& points, double percent = 100)
        : KIVInterp3D(KIVGetDefaultTolerance(), percent), errors(points.size()) {
        _nbSamples = static_cast<int>(points.size());
        _positionDimension = _valueDimension = 3;
        for (const KIVMathPoint& p : points) {
            _positions.insert(_positions.end(), {p.x, p.y, p.z});
            _values.insert(_values.end(), {p.x * p.y, p.y * p.z, p.z * p.x});
        }
        _tolerances.assign(_nbSamples, 1e-3f);
        // The corners of the unit cube: the four at z = 0 first, then the four at z = 1 in the
        // same order.
        _frame = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
        if (_nbSamples > 0) SetSubSet({0, _nbSamples - 1});
    }

    // Keeps three things in step: the subset, the statuses (1 inside it, 0 elsewhere) and the room
    // for computed points, which is sized from the new subset.
    void SetSubSet(const std::vector<int>& samples) {
        _subSet = samples;
        _statuses.assign(_nbSamples, 0);
        for (const int sample : samples) _statuses[sample] = 1;
        AllocComputedPoints(GetSubSetSize());
    }

    std::vector<int> With(short status) const {
        std::vector<int> samples;
        for (int i = 0; i < _nbSamples; ++i)
            if (_statuses[i] == status) samples.push_back(i);
        return samples;
    }

    // The qualified call bypasses virtual dispatch; without it, FittedField::TestAndRefine, which
    // calls Phase, would recurse for ever.
    int Phase(int phase, short level = 0) { return KIVInterp3D::TestAndRefine(phase, info, 0, level); }
    KIVMathPoint Position(int i) const { return KIVMathPoint(KIVMathVector(&_positions[3 * i])); }

    void ComputeSampleValues(int) override {}
    double EvalError(int sample) override { return errors[sample]; }
    void SolveTIAgain() override { ++nbSolves; }

    std::vector<double> errors;
    double info[5] = {};
    int nbSolves = 0;

    using KIVInterp3D::_computedValues, KIVInterp3D::_cuts, KIVInterp3D::_distanceBoundB, KIVInterp3D::_excludedPoints,
        KIVInterp3D::_filterRadius, KIVInterp3D::_frame, KIVInterp3D::_radiusMax, KIVInterp3D::_recordRefined,
        KIVInterp3D::_referenceRatio, KIVInterp3D::_refinedPoints, KIVInterp3D::_statuses, KIVInterp3D::_subSet,
        KIVInterp3D::_tolerances;
    using KIVInterp3D::BuildBoxes, KIVInterp3D::CandidatDecimation, KIVInterp3D::ComputeStats, KIVInterp3D::EvalFunc,
        KIVInterp3D::FindDistInAdjacentBoxes, KIVInterp3D::HasMirror, KIVInterp3D::UpdateCuttingStep;
};

/// A client with a true interpolant of (xy, yz, zx), given by the weight of a subset point at a position.
struct FittedField : ScriptedField {
    using ScriptedField::ScriptedField;

    static double InverseDistance(const KIVMathPoint& node, const KIVMathPoint& p) {
        // The 1e-6 keeps the weight finite at the node itself: 1e12 there against about 1 at
        // distance 1, so a node all but decides its own value.
        return 1 / std::pow(node.SquareDistanceTo(p) + 1e-6, 2);
    }

    void ComputeSampleValues(int component) override {
        // The weights depend on positions alone, so the matrix built for component 0 serves the
        // others too.
        if (component > 0) return;
        _basis = KIVMathMxNMatrix(_nbSamples, GetSubSetSize());
        for (int i = 0; i < _nbSamples; ++i) {
            std::vector<double> row;
            for (const int node : _subSet) row.push_back(weight(Position(node), Position(i)));
            const double sum = std::accumulate(row.begin(), row.end(), 0.0);
            // Columns follow the order of the subset, not sample numbers. Dividing by the sum
            // makes each row add up to 1.
            for (int j = 0; j < GetSubSetSize(); ++j) _basis.SetCoef(i, j, row[j] / sum);
        }
    }

    double EvalError(int sample) override {
        KIVMathVector value;
        for (int j = 0; j < GetSubSetSize(); ++j)
            value += _basis.GetCoef(sample, j) * KIVMathVector(&_computedValues[3 * j]);
        return (value - KIVMathVector(TargetOf(sample))).Norm();
    }

    int TestAndRefine(int phase, double*, unsigned char, short level) override {
        const int answer = Phase(phase, level);
        // Logged before UpdateSubSet runs, so the insert size belongs to the subset that was just
        // tested.
        answers.emplace_back(answer, GetInsertSize(0));
        if (answer == kNextPhase) UpdateSubSet();
        return answer;
    }

    std::function<double(const KIVMathPoint& node, const KIVMathPoint& p)> weight = InverseDistance;
    std::vector<std::pair<int, int>> answers;
};

} // namespace support
