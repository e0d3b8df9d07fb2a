#pragma once

#include "KIVMathInterval.h"

class KIVSoftwareConfiguration;

/// Decides where KIVMathApproxX and KIVMathApproxXY cut an interval. A caller may write its own.
///
/// The approximators never make a cut that is refused, or that does not lie strictly inside its interval.
/// What the factories below return belongs to the caller, who deletes it; it is null when memory runs out. Threads may
/// share one of these as long as none sets its scale.
class KIV_EXPORT KIVMathApproxCutting {
public:
    virtual ~KIVMathApproxCutting() = default;

    /// One cut of [a, b]; false when there is no usable one.
    virtual bool Value(double a, double b, double& cut) = 0;
    /// n cuts spread over [a, b]; false when they are not usable, and some may then be left unwritten.
    virtual bool Values(double a, double b, int n, double* cuts) = 0;

    /// Multiplies the least distance from a cut to the ends of its interval. A scale that is not finite and positive is
    /// traced and replaced by 1. The library's cuttings return 1 in both cases.
    virtual int SetScale(double scale) = 0;
};

/// Cuts in the middle, or into equal parts, at least 1e-8 from the ends. This is the approximators' default.
KIV_EXPORT KIVMathApproxCutting* CreateDichoCutting();

/// Cuts at the preferred point nearest the middle, or else in the middle, at least 1e-8 from the ends.
///
/// \param config May be null; it is read by this call only.
/// \param n, iCutPnts The preferred points, which are copied. Null throws KIVError.
/// \param mode When not 0, ignores the points in the outer twentieths of the interval, and cuts in the middle when the
/// two nearest lie symmetrically about it. Counts as 0 below KIVZMDVersionLevel_MarshMallow_Level10 and without a
/// configuration.
KIV_EXPORT KIVMathApproxCutting* CreatePrefCutting(KIVSoftwareConfiguration* config, int n, const double* iCutPnts,
                                                   unsigned char mode);

/// Cuts at the preferred value nearest the middle, else at the nearest recommended one, else in the middle, at least
/// 1e-7 from the ends.
///
/// \param config May be null; it is read by this call only.
/// \param nPref, preferred The preferred values, which are copied. A null list is empty.
/// \param nRec, recommended The same for the recommended values.
/// \param ratio A recommended value must divide the interval more evenly than ratio : 1. At most 1 counts as 1.1.
/// \param range When not null, it is copied, and the cuts are drawn into it.
/// \param fraction Two values that are symmetric about the middle, within this share of the length, cancel each other.
KIV_EXPORT KIVMathApproxCutting* CreatePrefAndRecCutting(KIVSoftwareConfiguration* config, int nPref,
                                                         const double* preferred, int nRec, const double* recommended,
                                                         double ratio, const KIVMathInterval* range, double fraction);
