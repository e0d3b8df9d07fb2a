#pragma once

#include "KIVIMathPlatePPCArrayImp.h"
#include "KIVMathPlateContact.h"

/// G1 or G2 continuity in pinpoint form: each derivative of the displacement is fixed as a vector.
class KIVMathPlateGtoCConstraint {
public:
    static constexpr int kG1Count = 2;
    static constexpr int kG2Count = 5;

    /// G1.
    KIVMathPlateGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                               const KIVMathVector* direction);
    /// G2, and the coordinates of the transverse direction when there is one.
    KIVMathPlateGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                               const KIVMathPlateD2& d2S, const KIVMathPlateD2& d2T, const KIVMathVector* direction,
                               const KIVMathVector* transverse);

    /// Of orders (1,0), (0,1), (2,0), (1,1), (0,2), as far as the conversion succeeded: none, two or five.
    const kiv::PlatePinpoints& Pinpoints() const { return _pinpoints; }
    int Count() const { return static_cast<int>(_pinpoints.size()); }
    bool IsFinite() const { return kiv::AreFinite(_pinpoints) && std::isfinite(_transverse.Norm()); }

    const KIVMathPlateContact& Contact() const { return _contact; }
    const KIVMathPlateD1& SurfaceTangents() const { return _d1S; }
    /// The second derivatives of S + F; zero without G2.
    const KIVMathPlateD2& DisplacedSecondDerivatives() const { return _displacedD2; }
    /// The unit transverse direction, projected on the tangent plane of S + F, in the frame of that surface.
    const KIVMathVector2D& TransverseCoordinates() const { return _transverse; }

private:
    int FindTransverseCoordinates(const KIVMathVector& transverse);

    KIVMathPlateContact _contact;
    KIVMathPlateD1 _d1S;
    KIVMathPlateD2 _displacedD2{{}, {}, {}};
    KIVMathVector2D _transverse;
    kiv::PlatePinpoints _pinpoints;
};
