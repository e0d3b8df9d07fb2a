#pragma once

#include "KIVInterpND.h"

#include <cmath>
#include <functional>

namespace support {

/// A client of KIVInterpND: the broken line through its subset of samples of (sin 5t, t^2) on [0, 1].
class HatCurve : public KIVInterpND {
public:
    /// With a subset of evenly spread samples and fixed ends.
    HatCurve(int nbSamples, int subSetSize) : KIVInterpND(KIVGetDefaultTolerance()) {
        _nbSamples = nbSamples;
        _positionDimension = 1;
        _valueDimension = 2;
        _fixedEnds = 1;
        for (int i = 0; i < nbSamples; ++i) {
            const double t = i / std::max(nbSamples - 1.0, 1.0);
            _positions.push_back(t);
            _values.insert(_values.end(), {std::sin(5 * t), t * t});
        }
        _tolerances.assign(nbSamples, 1e-3f);
        _statuses.assign(nbSamples, Pnt_Without_Information);
        for (int j = 0; j < subSetSize; ++j) {
            _subSet.push_back(j * (nbSamples - 1) / (subSetSize - 1));
            _statuses[_subSet.back()] = Pnt_To_Be_Insert;
        }
    }

    void ComputeSampleValues(int) override {
        _basis = KIVMathMxNMatrix(_nbSamples, GetSubSetSize());
        for (int j = 1; j < GetSubSetSize(); ++j) {
            for (int i = _subSet[j - 1]; i <= _subSet[j]; ++i) {
                const double weight = double(i - _subSet[j - 1]) / std::max(_subSet[j] - _subSet[j - 1], 1);
                _basis.SetCoef(i, j - 1, 1 - weight);
                _basis.SetCoef(i, j, weight);
            }
        }
    }

    double Residual(int sample, int component) const {
        double value = 0;
        for (int j = 0; j < GetSubSetSize(); ++j)
            value += _basis.GetCoef(sample, j) * _computedValues[2 * j + component];
        return value - TargetOf(sample)[component];
    }

    double EvalError(int sample) override { return std::hypot(Residual(sample, 0), Residual(sample, 1)); }

    int TestAndRefine(int phase, double*, unsigned char, short) override { return refine(phase); }

    /// Brings the middle of every span into the subset.
    int HalveSpans() {
        const int nbSpans = GetSubSetSize() - 1;
        for (int j = 0; j < nbSpans; ++j) _statuses[(_subSet[j] + _subSet[j + 1]) / 2] = Pnt_Candidate_Insert;
        return InsertPointsInSubSet(nbSpans);
    }

    /// The derivative of the sum of the powers of the residuals by one imposed value, over the exponent.
    double Slope(int subSetPoint, int component) const {
        double slope = 0;
        for (int i = 0; i < _nbSamples; ++i)
            if (const double weight = _basis.GetCoef(i, subSetPoint))
                slope += weight * std::pow(Residual(i, component), GetNorm() - 1);
        return slope;
    }

    std::function<int(int phase)> refine = [](int) { return kDone; };

    using KIVInterpND::_basis;
    using KIVInterpND::_computedValues;
    using KIVInterpND::_fixedEnds;
    using KIVInterpND::_nbSamples;
    using KIVInterpND::_statuses;
    using KIVInterpND::_subSet;
    using KIVInterpND::_values;
};

} // namespace support
