#pragma once

#include "KIVMathPlateGtoCConstraint.h"
#include "KIVMathPlateTangentSlack.h"

#include <array>

/// Turns an angle tolerance tolG1 and a curvature tolerance tolG2 into tolerances on the constraints of a continuity
/// conversion. A rule that meets degenerate geometry reports it and leaves the tolerances as they then are.
class KIVMathPlateFE_GTCConstraint {
public:
    /// One tolerance for each pinpoint constraint.
    KIVMathPlateFE_GTCConstraint(const KIVMathPlateGtoCConstraint& conversion, double tolG1, double tolG2,
                                 bool refined);
    /// Those of the two tangents, then that of the second derivative along the transverse direction.
    KIVMathPlateFE_GTCConstraint(const KIVMathPlateGtoCConstraint& conversion, double tolG1, double tolG2,
                                 const KIVMathVector& transverse, double tolG1Floor, int mode);

    /// Writes the first `count` tolerances.
    void GetTolerances(double* tolerances, int count) const;

private:
    static constexpr double kMinTolC2 = 1e-8;

    /// The coefficients of a fundamental form of S + F.
    struct Form {
        double uu, uv, vv;

        double operator()(const KIVMathVector2D& t) const {
            return t.x * t.x * uu + 2 * t.x * t.y * uv + t.y * t.y * vv;
        }
        double Determinant() const { return uu * vv - uv * uv; }
    };

    int SetTangentTolerances(const KIVMathPlateGtoCConstraint& conversion, double tolG1);
    void RefineSecondOrder();
    int ApplyCurvatureRule(const KIVMathVector2D& along, double tolG1, double tolG1Floor);
    int ApplyCoupledRule(const KIVMathVector2D& along, const KIVMathVector& transverse, double tolG1Floor);

    KIVMathPlateD1 _tangents;
    KIVMathPlateTangentSlack _slack;
    double _tolG2;
    KIVMathVector _normal;
    Form _first{};
    Form _second{};

    KIVMathVector2D _tolC1;
    std::array<double, 3> _tolC2; // the transverse form has only the first
};
