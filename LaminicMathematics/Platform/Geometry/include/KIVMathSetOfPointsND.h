#pragma once

#include "KIVError.h"

#include <utility>
#include <vector>

/// An ordered set of points of any dimension, which owns its coordinates.
class KIV_EXPORT KIVMathSetOfPointsND {
public:
    /// The coordinates are listed point by point. Throws KIVMathInputError unless they make whole points.
    KIVMathSetOfPointsND(int dimension, std::vector<double> coordinates)
        : _dimension(dimension), _coordinates(std::move(coordinates)) {
        if (dimension < 1 || _coordinates.size() % dimension != 0)
            KIV_THROW(KIVMathInputError(KIVMathInputError::kInvalidInput));
    }

    int GetDimension() const { return _dimension; }
    int GetNumberOfPoints() const { return static_cast<int>(_coordinates.size() / _dimension); }
    /// The coordinates of a point, numbered from 0 and not checked.
    const double* GetPoint(int index) const { return &_coordinates[std::size_t(index) * _dimension]; }

private:
    int _dimension;
    std::vector<double> _coordinates;
};
