#pragma once

#include "KIVFMMSubSet.h"
#include "KIVMarshPointTree.h"

/// Finds the nearest among a dwindling set of centres.
class KIVSearchLevelBox {
public:
    explicit KIVSearchLevelBox(std::span<const KIVMathPoint> centres);

    /// Takes a centre out of all later searches.
    void RemoveIndex(int centre);

    /// Offers the subset every remaining centre that may be among the nearest to the point.
    void CompleteSubSet(const KIVMathPoint& point, KIVFMMSubSet& subset) const {
        Search(KIVMarshPointTree::kRoot, point, subset);
    }

private:
    void Search(int number, const KIVMathPoint& point, KIVFMMSubSet& subset) const;

    KIVMarshPointTree _tree;
    std::vector<int> _places;            // of each centre in the tree's order
    std::vector<unsigned char> _removed; // by place
    std::vector<int> _remaining;         // by cell
};
