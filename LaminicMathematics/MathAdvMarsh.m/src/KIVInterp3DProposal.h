#pragma once

#include "KIVInterp3D.h"
#include "KIVMathReport.h"

/// What the boxes of one phase found and ask for.
struct KIVInterp3D::Proposal {
    int nbInside = 0; // negative when there was no box
    int toInsert = 0;
    int toMove = 0;
    /// Each is a sample that leaves the subset and the one that takes its place.
    std::vector<std::pair<int, int>> exchanges;
};
