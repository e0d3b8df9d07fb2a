#pragma once

#include "KIVExport.h"

/// How the partition-of-unity solver splits space into overlapping domains. A plain value.
class KIV_EXPORT KIVMathMarshPUMOption {
public:
    /// By how much a domain is enlarged so that it overlaps its neighbours.
    double Covering() const { return _covering; }
    /// Keeps the old value and returns 1 when the new one is not positive, or 2 when it is above 1.
    int SetCovering(double covering) {
        if (!(covering > 0)) return 1;
        if (covering > 1) return 2;
        _covering = covering;
        return 0;
    }

    /// The number of constraint points at which a domain is no longer split.
    int nbPointsByBox() const { return _pointsPerBox; }
    void SetNbPointsByBox(int count) { _pointsPerBox = count; }

    /// Whether a solve refuses more constraints than its load limit.
    bool HasMaxElemComputation() const { return _maxElemComputation; }
    void SetMaxElemComputation(bool enabled) { _maxElemComputation = enabled; }

    /// The kind of domain; there is only one.
    short geomChosen() const { return _geometry; }

    /// Whether a coarse fit extends the result to the space outside the domains.
    bool HasComplementSpace() const { return _complementSpace; }
    void SetComplementSpace(bool enabled) { _complementSpace = enabled; }

private:
    double _covering = 0.3;
    int _pointsPerBox = 100;
    bool _maxElemComputation = false;
    short _geometry = 1;
    bool _complementSpace = true;
};
