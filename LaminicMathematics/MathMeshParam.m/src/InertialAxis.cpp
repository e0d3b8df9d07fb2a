/*
 * Sums the moments of a triangulated plane mesh, derives its principal axes from them and turns
 * the points so that the dominant axis lies along u. A second turn then looks for a smaller
 * bounding box, either by a golden-section search or by fixed steps of two degrees. Trial
 * rotations are evaluated on the fly by BoxArea and leave the points alone; Rotate is the helper
 * that writes to them. Both box routines take the present box area from their caller and use it as
 * the value to beat.
 */
#include "InertialAxis.h"

#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "KIVParamUVBox.h"
#include "KIVZMDOutput.h"

#include <cmath>
#include <string>

namespace {

constexpr double kNegligible = 1e-9;     // absolute, for areas and inertias alike
constexpr double kIsotropicGap = 0.01;   // relative difference below which two inertias are alike
constexpr double kRequiredGain = 0.9999; // of the box area

/// Counter-clockwise, about the origin.
struct Rotation {
    double cosine = 1;
    double sine = 0;

    static Rotation By(double angle) { return {std::cos(angle), std::sin(angle)}; }
    // Negating the sine undoes a turn exactly only when the pair has unit length. For kTwoDegrees
    // it turns back but shrinks the points once more.
    Rotation Inverse() const { return {cosine, -sine}; }
    Rotation operator*(const Rotation& r) const {
        return {cosine * r.cosine - sine * r.sine, sine * r.cosine + cosine * r.sine};
    }
    KIVMathPoint2D operator()(const KIVMathPoint2D& p) const {
        return {p.x * cosine - p.y * sine, p.x * sine + p.y * cosine};
    }
};

// With these digits a step also shrinks the points by 8e-7; stored results depend on them.
constexpr Rotation kTwoDegrees{0.99939, 0.034899};
constexpr int kMaxSteps = 45;

double BoxArea(std::span<const KIVMathPoint2D> uv, const Rotation& rotation = {}) {
    KIVParamUVBox box = KIVParamUVBox::Empty();
    for (const KIVMathPoint2D& point : uv) box.Add(rotation(point));
    return box.Area();
}

void Rotate(std::span<KIVMathPoint2D> uv, const Rotation& rotation) {
    for (KIVMathPoint2D& point : uv) point = rotation(point);
}

/// The integrals of 1, u, v, u^2, v^2 and uv over the triangles, counted with their sign.
struct Moments {
    double area = 0, u = 0, v = 0, uu = 0, vv = 0, uv = 0;
};

Moments ComputeMoments(std::span<const KIVMathPoint2D> uv, std::span<const int> triangles) {
    Moments sum;
    // The first triangle sets the expected orientation, so a mesh that is clockwise throughout
    // reports nothing.
    double orientation = 1;
    int nbReversed = 0;
    for (std::size_t corner = 0; corner < triangles.size(); corner += 3) {
        const KIVMathPoint2D &a = uv[triangles[corner]], &b = uv[triangles[corner + 1]], &c = uv[triangles[corner + 2]];
        const double area = (b - a).Cross(c - a) / 2, u = a.x + b.x + c.x, v = a.y + b.y + c.y;
        if (corner == 0 && area < 0) orientation = -1;
        if (area * orientation < 0) ++nbReversed;
        // For (0,0), (1,0), (0,1) the area is 0.5, u is 1/6, uu is 0.5 * (1 + 1) / 12 = 1/12 and
        // uv is 0.5 * (0 + 1) / 12 = 1/24. A clockwise mesh makes every sum change sign, which
        // cancels when the moments are divided by the area.
        sum.area += area;
        sum.u += area * u / 3;
        sum.v += area * v / 3;
        sum.uu += area * (a.x * a.x + b.x * b.x + c.x * c.x + u * u) / 12;
        sum.vv += area * (a.y * a.y + b.y * b.y + c.y * c.y + v * v) / 12;
        sum.uv += area * (a.x * a.y + b.x * b.y + c.x * c.y + u * v) / 12;
    }
    if (nbReversed > 0)
        KIV_REPORT(" in Rotate2DPointsToInertialAxisBis " + std::to_string(nbReversed) +
                       " Trianles in reverse! probably due to needle, saddle or self-intercection",
                   0);
    return sum;
}

struct InertialAxis {
    double larger = 0;
    double smaller = 0;
    bool found = false;
    Rotation direction; // takes u to the axis of larger inertia
};

// Solves the 2x2 eigenvalue problem of the second moments about the centroid. The two inertias are
// per unit of area in the diagonal case but fractions of the trace otherwise, so they can be
// compared with each other, not used as sizes. Returning {} leaves both at 0, which the caller
// reports as a null trace.
InertialAxis Compute2DInertialAxis(const Moments& m) {
    const double cu = m.u / m.area, cv = m.v / m.area;
    const double suu = m.uu / m.area - cu * cu, svv = m.vv / m.area - cv * cv, suv = m.uv / m.area - cu * cv;
    const double trace = suu + svv;
    if (std::abs(trace) < kNegligible) return {};
    if (std::abs(suv) < kNegligible)
        return svv >= suu ? InertialAxis{svv, suu, true, {0, 1}} : InertialAxis{suu, svv, true, {1, 0}};

    // With suu = svv = 2 and suv = 1 the trace is 4, the discriminant 0.25 and the inertias 0.75
    // and 0.25. Then p = q = -0.25 and b = 0.25 give the axis (1, 1), at 45 degrees.
    const double discriminant = 1 - 4 * (svv * suu - suv * suv) / (trace * trace);
    // Negated so that a NaN ends here too.
    if (!(discriminant >= 0)) return {};
    const double larger = (1 + std::sqrt(discriminant)) / 2, smaller = (1 - std::sqrt(discriminant)) / 2;
    const double p = svv / trace - larger, q = suu / trace - larger, b = suv / trace;
    if (std::abs(p) < kNegligible && std::abs(q) < kNegligible) return {larger, smaller, false, {}};
    // Either row of the singular matrix yields the axis; dividing by the larger of p and q keeps
    // the quotient bounded.
    const KIVMathVector2D axis = std::abs(q) > std::abs(p) ? KIVMathVector2D(-b / q, 1) : KIVMathVector2D(1, -b / p);
    return {larger, smaller, true, {axis.x / axis.Norm(), axis.y / axis.Norm()}};
}

struct Search {
    double angle;
    double area;
    double width; // of the last bracket
    int nbIterations;
};

// A quarter turn leaves the box area unchanged, so 90 degrees of bracket cover every orientation.
// The area may dip more than once in it, and the search settles in one of the dips. Each pass
// keeps 0.618 of the bracket: 16 passes bring 1.571 rad down to 0.0007, below the tolerance.
Search GoldenSection(std::span<const KIVMathPoint2D> uv) {
    constexpr double kAngleTolerance = 0.001;
    constexpr int kMaxIterations = 20;
    const double ratio = (std::sqrt(5.0) - 1) / 2;

    double low = -45 * KIVDegreeToRadian, high = 45 * KIVDegreeToRadian;
    const auto sample = [&](double fraction) {
        const double angle = low + fraction * (high - low);
        return std::pair(angle, BoxArea(uv, Rotation::By(angle)));
    };
    auto left = sample(1 - ratio), right = sample(ratio);
    int nbIterations = 0;
    for (; high - low > kAngleTolerance && nbIterations < kMaxIterations; ++nbIterations) {
        // The square of the ratio equals 1 - ratio, so the surviving sample already sits where the
        // next pass needs it, and a pass costs one new box. Move the bracket end before sampling:
        // the lambda reads low and high by reference.
        if (left.second > right.second) {
            low = left.first;
            left = right;
            right = sample(ratio);
        } else {
            high = right.first;
            right = left;
            left = sample(1 - ratio);
        }
    }
    const auto& best = left.second > right.second ? right : left;
    return {best.first, best.second, high - low, nbIterations};
}

void TraceSearch(const Search& search, double area, bool gains) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " =============   Resume   ================\n";
    out << "   ==> nbIter : " << search.nbIterations << '\n';
    out << "   ==>      are0 : " << area << '\n';
    out << "   ==>         c : " << search.angle * KIVRadianToDegree << '\n';
    out << "   ==>        ac : " << search.area << " : soit : " << search.area / area << '\n';
    out << "   ==>   dist_ab : " << search.width << '\n';
    out << (gains ? "   ==> OptimBoxArea_STATUS    : ok \n" : "   ==> OptimBoxArea_STATUS    : KO \n");
    out << " =========================================\n";
}

} // namespace

void Rotate2DPointsToInertialAxisBis(std::span<KIVMathPoint2D> uv, std::span<const int> triangles, bool optimiseArea) {
    const Moments moments = ComputeMoments(uv, triangles);
    if (std::abs(moments.area) < kNegligible) return;
    const InertialAxis axis = Compute2DInertialAxis(moments);
    if (axis.larger + axis.smaller < kNegligible) {
        KIV_REPORT("dum_stats_Compute2DInertialAxis_Non_OkInertia tracenull", 0);
        return;
    }
    // Inertias of 0.502 and 0.498 differ by 0.004, less than 0.00502, and count as alike; 0.51 and
    // 0.49 do not.
    const bool isotropic = axis.larger - axis.smaller < kIsotropicGap * axis.larger;
    if (isotropic) KIVZMDOutput::GetOut() << "dum_stats_Compute2DInertialAxis_IsSimgular\n";
    // Without an axis the direction is still the identity, so the area search can go on from the
    // mesh as it stands.
    if (!axis.found && !optimiseArea) {
        KIV_REPORT("Compute2DInertialAxis failled", 0);
        return;
    }

    Rotate(uv, axis.direction.Inverse());
    if (!optimiseArea)
        RotateToMinBoxArea(uv, BoxArea(uv));
    else if (isotropic || KIVMathDebug::_integerGetEnv("KIVParamDisableNewAreaOpt") == 0)
        OptimBoxArea(uv, BoxArea(uv));
}

int OptimBoxArea(std::span<KIVMathPoint2D> uv, double area) {
    const Search search = GoldenSection(uv);
    // A present area of 100 must drop below 99.99. A smaller gain leaves the points unturned and
    // still returns 0.
    const bool gains = kRequiredGain * area > search.area;
    if (KIVMathDebug::GetSwitch("LNQ_DebugParamOp") != 0) TraceSearch(search, area, gains);
    if (!gains) return 0;
    Rotate(uv, Rotation::By(search.angle));
    // The points have already been turned when this reports.
    if (std::abs(BoxArea(uv) - search.area) > 1e-6 * search.area)
        return KIV_REPORT(" Attention  minminzeuvbox ", kiv::kFailure);
    return 0;
}

void RotateToMinBoxArea(std::span<KIVMathPoint2D> uv, double area) {
    const double forward = BoxArea(uv, kTwoDegrees), backward = BoxArea(uv, kTwoDegrees.Inverse());
    if (!(forward < area || backward < area)) return;
    const Rotation step = forward > backward ? kTwoDegrees.Inverse() : kTwoDegrees;
    Rotation rotation = step;
    double best = std::min(forward, backward);
    // The first step is already in `rotation`, so the turn ends at 45 steps, about 90 degrees.
    // Steps are only composed here; the points move once, by the last rotation that improved the
    // box.
    for (int nbSteps = 2; nbSteps <= kMaxSteps; ++nbSteps) {
        const double next = BoxArea(uv, rotation * step);
        if (!(next < best)) break;
        best = next;
        rotation = rotation * step;
    }
    Rotate(uv, rotation);
}
