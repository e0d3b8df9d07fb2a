#pragma once

#include "KIVRpxAppDef_MultiPointConstraint.h"

/// The ordered samples of a fit, numbered from 1, all with the same counts of points. Copies share the samples.
class KIVRpxAppDef_MultiLine {
public:
    explicit KIVRpxAppDef_MultiLine(const KIVRpxAppDef_Array1OfMultiPointConstraint& samples)
        : _samples(new KIVRpxAppDef_HArray1OfMultiPointConstraint(1, samples.Length())) {
        _samples->Assign(samples);
    }

    const KIVRpxAppDef_MultiPointConstraint& Sample(int i) const { return _samples->Value(i); }
    void SetSample(int i, const KIVRpxAppDef_MultiPointConstraint& sample) { _samples->SetValue(i, sample); }

private:
    KIVRef<KIVRpxAppDef_HArray1OfMultiPointConstraint> _samples;
};
