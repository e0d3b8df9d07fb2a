#pragma once

#include "KIVMathPoint.h"

#include <array>
#include <unordered_map>
#include <vector>

/// One box of the grid that KIVInterp3D lays over its samples.
struct KIV_EXPORT KIVInterp3DBox {
    /// The place of a box along the three edges of the frame, from 1.
    using Cell = std::array<int, 3>;

    /// The level at which a box on the border of the frame is represented by its centre, like all others.
    static constexpr short kCentredLevel = 7;

    float bestDistance = 1.4972697e19f; ///< from the optimal point to the nearest sample
    float maxError = 0;
    Cell cell{};
    int subSetSample = -1; ///< the last sample of the subset that was, for a time, the nearest
    int nearestSample = -1;
    int nbPoints = 0;
    short active = 0;
    short level = 0;

    void AddNumberOfPnts() { ++nbPoints; }
    int GetNumberOfPnts() const { return nbPoints; }

    /// The point that represents the box in a frame of 8 corners cut into 2^cuts cells: its centre, moved onto the
    /// faces of the frame that it touches. Returns 0, or 666 without a frame or cuts.
    int ComputeOptimalPoint(const KIVMathPoint* frame, const int* cuts, KIVMathPoint& point) const;

    /// Edge 0, 1 or 2 of a frame: from corner 0 to corner 3, 1 or 4.
    static KIVMathVector Edge(const KIVMathPoint* frame, int axis) {
        return frame[axis == 0 ? 3 : axis == 1 ? 1 : 4] - frame[0];
    }
};

/// Finds the boxes of a list by their cell. The list stays the caller's, and must change only through the table.
class KIV_EXPORT KIVInterp3DBoxHashTable {
public:
    explicit KIVInterp3DBoxHashTable(std::vector<KIVInterp3DBox>& boxes);

    /// Null when there is none. The pointer lasts until the next Insert.
    KIVInterp3DBox* Locate(const KIVInterp3DBox::Cell& cell) const;
    /// Appends a box, whose cell must be new, to the list.
    KIVInterp3DBox* Insert(const KIVInterp3DBox& box);

private:
    struct Hash {
        std::size_t operator()(const KIVInterp3DBox::Cell& cell) const noexcept;
    };

    std::vector<KIVInterp3DBox>& _boxes;
    std::unordered_map<KIVInterp3DBox::Cell, std::size_t, Hash> _places;
};
