#pragma once

#include "KIVBaseUnknown.h"

/// The releases in which a behaviour changed, oldest first. A newer behaviour applies at and above its level.
enum KIVZMDVersionLevel : int {
    KIVZMDVersionLevel_ZMDL18SP4HF1 = 10,
    KIVZMDVersionLevel_PowerDef_ApplyOnTabulatedCylinder = 20,
    KIVZMDVersionLevel_ApproxNetwork_Level2 = 30,
    KIVZMDVersionLevel_MarshMallow_Level10 = 40,
    KIVZMDVersionLevel_ApproxNetwork_Level4 = 50,
    KIVZMDVersionLevel_Apply_ImproveCutSens = 60,
    KIVZMDVersionLevel_PowerDef_ApproxLevel6 = 70,
    KIVZMDVersionLevel_PowerDef_CanonicalV2 = 80,
    KIVZMDVersionLevel_ParameterizeOperatorLevel1 = 90,
    KIVZMDVersionLevel_KIVParamImplementation_NewtonMethod_nbIter = 100,
    KIVZMDVersionLevel_ParamOpDontSolveWithRatio = 110,
    KIVZMDVersionLevel_ParamOpAngleCstsImprovedMngmt = 120,
    KIVZMDVersionLevel_ParamOpStabilitySolve4NoIntVtx = 130,
    KIVZMDVersionLevel_ZMDL31GAHF1 = 140,
    KIVZMDVersionLevel_ZMDL31GAHF10 = 150,
    KIVZMDVersionLevel_ParamOpWeakConvergence = 160,
    KIVZMDVersionLevel_Newest = KIVZMDVersionLevel_ParamOpWeakConvergence,
};

/// Selects version-dependent behaviour. Immutable; the count starts at 1, so the creator releases it.
class KIV_EXPORT KIVSoftwareConfiguration : public KIVBaseUnknown {
public:
    explicit KIVSoftwareConfiguration(int level = KIVZMDVersionLevel_Newest) : _level(level) {}

    int GetLevel() const { return _level; }
    /// An open configuration asks for the newest behaviour; a closed one is tied to an earlier release.
    bool IsOpenConfig() const { return _level >= KIVZMDVersionLevel_Newest; }

private:
    int _level;
};

/// The level of a configuration; 0, the oldest behaviour, for null. The label only says who asks.
inline int GetZMDLevel(const KIVSoftwareConfiguration* configuration, const char* /*label*/) {
    return configuration ? configuration->GetLevel() : 0;
}

/// The default configuration, which is the newest. The caller releases it.
inline KIVSoftwareConfiguration* GetZMDSoftwareConfiguration(int /*reserved*/ = 0) {
    return new KIVSoftwareConfiguration;
}
