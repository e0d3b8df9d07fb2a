#pragma once

#include "KIVError.h"
#include "KIVMathPoint.h"

#include <cstddef>
#include <vector>

/// A dense grid of points, stored row by row and indexed from 0. Copies are deep.
///
/// A negative size or an index out of range raises KIVStandard_Error.
class KIV_EXPORT KIVMathGridOfPoints {
public:
    /// Every point starts at the origin.
    KIVMathGridOfPoints(int rows, int columns) : _rows(rows), _columns(columns) {
        if (rows < 0 || columns < 0) KIVStandard_Error::Raise();
        _points.resize(static_cast<std::size_t>(rows) * columns);
    }

    int GetNbRows() const { return _rows; }
    int GetNbColumns() const { return _columns; }

    const KIVMathPoint& GetPoint(int row, int column) const { return _points[Offset(row, column)]; }
    void SetPoint(const KIVMathPoint& point, int row, int column) { _points[Offset(row, column)] = point; }
    void SetPoint(double x, double y, double z, int row, int column) { SetPoint({x, y, z}, row, column); }

    /// All points, row by row.
    const KIVMathPoint* GetPoints() const { return _points.data(); }

private:
    std::size_t Offset(int row, int column) const {
        if (row < 0 || row >= _rows || column < 0 || column >= _columns) KIVStandard_Error::Raise();
        return static_cast<std::size_t>(row) * _columns + column;
    }

    int _rows;
    int _columns;
    std::vector<KIVMathPoint> _points;
};
