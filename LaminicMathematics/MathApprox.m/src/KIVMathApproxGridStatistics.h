#pragma once

#include "KIVMathApproxNetwork.h"

/// How the patches of a grid fare against a criterion, and which cut that calls for.
class KIVMathApproxGridStatistics {
public:
    /// The network must stay as it is while ChooseCut and WorstPatch are in use.
    KIVMathApproxGridStatistics(const KIVMathApproxNetwork& network, short versionIndex);

    /// Each patch is added once, in order.
    void AddPassing(int k);
    void AddFailing(int k, KIVMathApproxCut decision);

    /// The failing patch with the highest ratio; null when none fails.
    const KIVMathApproxPatch* WorstPatch() const { return _worst == 0 ? nullptr : &_network.Patch(_worst); }
    int Votes(KIVMathApproxDirection direction) const { return _votes[direction]; }
    /// The direction with more votes; both for a tie.
    KIVMathApproxCut Majority() const;

    /// Whether so much of the domain fails that a finer regular grid is the answer.
    bool IsFailureWidespread(double area) const;
    /// Whether the worst patch is far worse than the typical one.
    bool HasOutlier() const;

    /// The cut through the worst patch, or none when that does not fit the budget.
    KIVMathApproxCut ChooseCut(double tolerance, int maxPatches) const;

private:
    /// The column, for U, or the row of patch k, from 0.
    int LineOf(int k, KIVMathApproxDirection direction) const;
    KIVMathApproxCut PreferredCut(double tolerance) const;
    KIVMathApproxCut SingleCut(int maxPatches) const;

    const KIVMathApproxNetwork& _network;
    short _versionIndex;
    std::vector<double> _ratios;
    double _maxRatio = 0;
    int _nbFailing = 0;
    double _failingArea = 0;
    std::array<int, 2> _votes = {};
    std::array<std::vector<int>, 2> _tallies; // of failing patches, by column and by row
    int _worst = 0;
};
